/*
 * Implements the CBC and counter mode ciphers on a pair of key schedules, one for each direction,
 * and the factory that picks between them. The chaining state lives in the IV block, which
 * enciphering and deciphering move on, so that successive calls continue one stream. CBC
 * encryption and counter mode leave the chaining to libcrypto's mode functions, with the key
 * schedule as their block callback, while CBC decryption does its own.
 */
#include "crypto/aes_ciphers.h"

#include <openssl/modes.h>

#include <algorithm>
#include <cstring>

namespace Korvane::Cryptography {
namespace {

/// CBC deciphers its blocks independently, so they go to the processor in batches; one holds a transport packet.
constexpr size_t kBatchSize = size_t{16} * kAesBlockSize;

// Rounds down: 184 bytes give 176, and 15 give 0.
constexpr size_t whole_blocks(size_t length) {
    return length - length % kAesBlockSize;
}

AesBlock load_block(const uint8_t* bytes) {
    AesBlock block;
    std::memcpy(block.data(), bytes, block.size());
    return block;
}

}  // namespace

int CAESLibraryImpl::SetKey(const uint8_t* key, uint32_t length) {
    if (!key) return kKeyMissing;
    // Both schedules take the same key sizes, so a bad length is turned down by the first before
    // either has changed.
    if (!encryption_.set_key({key, length}) || !decryption_.set_key({key, length})) return kKeySizeUnsupported;
    key_length_ = length;
    return kKeyAccepted;
}

void CAESLibraryImpl::SetIV(const uint8_t* iv, uint32_t length) {
    iv_->fill(0);
    if (iv) std::copy_n(iv, std::min(length, kAesBlockSize), iv_->begin());
}

void CAESLibraryImpl::GetIV(uint8_t* out, uint32_t* length) const {
    if (out)
        std::ranges::copy(*iv_, out);
    else if (length)
        *length = kAesBlockSize;
}

void CAESLibraryImpl::Encrypt(uint8_t* data, uint32_t length) {
    CRYPTO_cbc128_encrypt(data, data, whole_blocks(length), &encryption_, iv_->data(), KeySchedule::transform_block);
}

// Deciphers a batch into a separate buffer, then XORs each block with the ciphertext block before
// it. 300 bytes give 288 in whole blocks, which go as a batch of 256 and one of 32.
void CAESLibraryImpl::Decrypt(uint8_t* data, uint32_t length) {
    AesBlock previous = *iv_;
    std::array<uint8_t, kBatchSize> deciphered;
    for (common::MutableBytes rest(data, whole_blocks(length)); !rest.empty();) {
        const common::Bytes batch = common::take(rest, kBatchSize);
        decryption_.transform(batch, deciphered.data());
        for (size_t at = 0; at < batch.size(); at += kAesBlockSize) {
            AesBlock plain = load_block(&deciphered[at]);
            for (size_t i = 0; i < plain.size(); ++i) plain[i] ^= previous[i];
            // The ciphertext has to be saved before the next line overwrites it in place, since
            // the following block is XORed with it.
            previous = load_block(&rest[at]);
            std::memcpy(&rest[at], plain.data(), plain.size());
        }
        rest = rest.subspan(batch.size());
    }
    *iv_ = previous;
}

int CAESCTRLibraryImpl::SetKey(const uint8_t* key, uint32_t length) {
    // Drops what is left of the old keystream block; otherwise the next bytes would be XORed with
    // output of the previous key.
    keystream_position_ = 0;
    return CAESLibraryImpl::SetKey(key, length);
}

void CAESCTRLibraryImpl::SetIV(const uint8_t* iv, uint32_t length) {
    keystream_position_ = 0;
    CAESLibraryImpl::SetIV(iv, length);
}

void CAESCTRLibraryImpl::Encrypt(uint8_t* data, uint32_t length) {
    // The position carries a partly used block over to the next call: after 20 bytes it is 4, and
    // the next call starts with the 12 bytes that remain.
    CRYPTO_ctr128_encrypt(data, data, length, &encryption(), current_iv().data(), keystream_->data(),
                          &keystream_position_, KeySchedule::transform_block);
}

ICommonCrypto* CreateAESCrypto(const common::BaseAllocator* allocator, int type) {
    // Comes first because constructing a cipher already calls libcrypto for its two contexts.
    if (!libcrypto_available()) return nullptr;
    switch (type) {
        case kAesCtr: return new (allocator) CAESCTRLibraryImpl(allocator);
        case kAesCbc: return new (allocator) CAESLibraryImpl(allocator);
        default: return nullptr;
    }
}

}  // namespace Korvane::Cryptography
