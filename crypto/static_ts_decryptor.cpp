/*
 * Decrypts a packet payload in place: CBC over the whole blocks, and an XOR mask over the 0 to 15
 * bytes after them. Both steps use the same cipher object and set its IV first, so no payload
 * depends on the one before it. The constructor accepts a single combination of mode and
 * termination, and the key and both IVs have to be set before the first payload.
 */
#include "crypto/static_ts_decryptor.h"

#include <algorithm>
#include <stdexcept>

#include "kv_demux/decryptor.h"

namespace Korvane::Cryptography {
namespace {

constexpr uint32_t kKeySize = 16;
constexpr size_t kMaxPayloadSize = 184;

}  // namespace

StaticTSDecryptor::StaticTSDecryptor(uint32_t mode, uint32_t termination) {
    if (mode != KV_DECRYPT_MODE_AES128_CBC || termination != KV_DECRYPT_TERMINATION_RESIDUAL)
        throw std::logic_error("mode/termination combination is not supported");
    cipher_.reset(CreateAESCrypto(nullptr, kAesCbc));
    if (!cipher_) throw std::bad_alloc();
}

void StaticTSDecryptor::Init(common::Bytes key, common::Bytes iv, common::Bytes iv2) {
    if (key.size() != kKeySize) throw std::logic_error("decrypt key has wrong size");
    // All sizes are tested before anything is stored, so a refused call leaves the old key and IVs
    // in use.
    if (iv.size() != kAesBlockSize || iv2.size() != kAesBlockSize)
        throw std::logic_error("Initialize vector has wrong size");
    cipher_->SetKey(key.data(), kKeySize);
    std::ranges::copy(iv, iv_.begin());
    std::ranges::copy(iv2, iv2_.begin());
}

void StaticTSDecryptor::Decrypt(common::MutableBytes payload) {
    if (payload.size() > kMaxPayloadSize) throw std::logic_error("Max buffer len is 184 bytes for decrypt");
    // A payload of 184 bytes splits into 176 bytes of blocks and a residue of 8; one of 10 bytes
    // is all residue.
    const common::MutableBytes residue = payload.last(payload.size() % kAesBlockSize);
    const common::MutableBytes blocks = payload.first(payload.size() - residue.size());
    // The residue goes first, while the block before it is still ciphertext.
    if (!residue.empty()) decrypt_residue(blocks, residue);
    cipher_->SetIV(iv_.data(), kAesBlockSize);
    cipher_->Decrypt(blocks.data(), static_cast<uint32_t>(blocks.size()));
}

void StaticTSDecryptor::decrypt_residue(common::Bytes cipher_blocks, common::MutableBytes residue) {
    AesBlock mask{};
    // Without a whole block the mask stays zero, so what gets enciphered below is the second IV
    // itself.
    if (!cipher_blocks.empty()) std::ranges::copy(cipher_blocks.last<kAesBlockSize>(), mask.begin());
    cipher_->SetIV(iv2_.data(), kAesBlockSize);
    // Encrypts although the payload is being decrypted: the sender's mask has to be made again,
    // and XOR with it restores the plain bytes.
    cipher_->Encrypt(mask.data(), kAesBlockSize);
    for (size_t i = 0; i < residue.size(); ++i) residue[i] ^= mask[i];
}

}  // namespace Korvane::Cryptography
