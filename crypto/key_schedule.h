#pragma once

#include <openssl/evp.h>

#include <memory>

#include "common/bytes.h"

namespace Korvane::Cryptography {

/// Whether libcrypto can be called. Where it is loaded on first use, this loads it.
bool libcrypto_available();

/// An AES key expanded for one direction.
///
/// It rests on libcrypto's EVP interface, because AES_encrypt and its kin do not use the processor's AES instructions.
/// The mode is ECB and the callers chain the blocks, so that a new IV for each packet costs no call.
class KeySchedule {
public:
    enum class Direction { decrypt, encrypt };

    explicit KeySchedule(Direction direction);

    /// False, with the old key kept, unless the key has 16, 24 or 32 bytes.
    [[nodiscard]] bool set_key(common::Bytes key);

    /// Enciphers or deciphers whole blocks, each on its own. `output` may be where the blocks are.
    void transform(common::Bytes blocks, uint8_t* output) const;

    /// `transform` for one block, in the form that libcrypto's modes of operation call.
    static void transform_block(const uint8_t* block, uint8_t* output, const void* schedule);

private:
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context_;
    Direction direction_;
};

}  // namespace Korvane::Cryptography
