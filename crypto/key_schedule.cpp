/*
 * Wraps a libcrypto cipher context as an AES key for one direction, in ECB mode and without
 * padding. Construction only allocates the context, so a key has to be set before blocks are
 * transformed. The static callback casts its untyped pointer back to a schedule and takes the same
 * path with a single block.
 */
#include "crypto/key_schedule.h"

#include <climits>
#include <new>

#include "crypto/common_crypto.h"

#ifdef KV_DEMUX_DELAYED_LIBCRYPTO
#include "platform/windows/library.h"
#endif

namespace Korvane::Cryptography {
namespace {

const EVP_CIPHER* cipher_for(size_t key_size) {
    switch (key_size * CHAR_BIT) {
        case 128: return EVP_aes_128_ecb();
        case 192: return EVP_aes_192_ecb();
        case 256: return EVP_aes_256_ecb();
        default: return nullptr;
    }
}

}  // namespace

bool libcrypto_available() {
#ifdef KV_DEMUX_DELAYED_LIBCRYPTO
    // A local static, so the load is tried once, even with several threads calling, and a failure
    // is remembered as well.
    static const bool kLoaded = platform::load_library(KV_DEMUX_DELAYED_LIBCRYPTO);
    return kLoaded;
#else
    return true;
#endif
}

KeySchedule::KeySchedule(Direction direction)
    : context_(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free), direction_(direction) {
    if (!context_) throw std::bad_alloc();
}

bool KeySchedule::set_key(common::Bytes key) {
    const EVP_CIPHER* cipher = cipher_for(key.size());
    if (!cipher) return false;
    if (!EVP_CipherInit_ex(context_.get(), cipher, nullptr, key.data(), nullptr, direction_ == Direction::encrypt))
        throw std::bad_alloc();
    // With padding on, a deciphering context would hold back the last block of each update. Off,
    // each call writes as many bytes as it is given.
    EVP_CIPHER_CTX_set_padding(context_.get(), 0);
    return true;
}

// The length must be a multiple of 16, since libcrypto would keep a partial block for the next
// call.
void KeySchedule::transform(common::Bytes blocks, uint8_t* output) const {
    int written = 0;
    EVP_CipherUpdate(context_.get(), output, &written, blocks.data(), static_cast<int>(blocks.size()));
}

void KeySchedule::transform_block(const uint8_t* block, uint8_t* output, const void* schedule) {
    static_cast<const KeySchedule*>(schedule)->transform({block, kAesBlockSize}, output);
}

}  // namespace Korvane::Cryptography
