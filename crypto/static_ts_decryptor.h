#pragma once

#include <memory>

#include "common/bytes.h"
#include "crypto/common_crypto.h"

namespace Korvane::Cryptography {

/// Decrypts transport packet payloads with one key: AES-128 in CBC, with residual block termination.
///
/// A refusal is a std::logic_error, which the C interface turns into its failure value.
class StaticTSDecryptor {
public:
    StaticTSDecryptor(uint32_t mode, uint32_t termination);

    void Init(common::Bytes key, common::Bytes iv, common::Bytes iv2);

    /// Works in place; a refused payload stays as it is.
    void Decrypt(common::MutableBytes payload);

private:
    void decrypt_residue(common::Bytes cipher_blocks, common::MutableBytes residue);

    AesBlock iv_{};
    AesBlock iv2_{};
    std::shared_ptr<ICommonCrypto> cipher_;
};

}  // namespace Korvane::Cryptography
