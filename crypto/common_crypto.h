#pragma once

#include <array>
#include <cstdint>

#include "common/base_allocator.h"

namespace Korvane::Cryptography {

constexpr uint32_t kAesBlockSize = 16;
using AesBlock = std::array<uint8_t, kAesBlockSize>;

constexpr int kKeyAccepted = 0;
constexpr int kKeyMissing = -1;
constexpr int kKeySizeUnsupported = -2;

/// A block cipher in one mode of operation. Set the key first and then the IV; each call to Encrypt or Decrypt goes on
/// from where the last one ended.
class ICommonCrypto {
public:
    virtual ~ICommonCrypto() = default;

    /// Takes a key of 16, 24 or 32 bytes for both directions. Returns kKeyAccepted, or says why the old key stays.
    virtual int SetKey(const uint8_t* key, uint32_t length) = 0;
    /// Takes up to one block and fills the rest with zeros. Null stands for all zeros.
    virtual void SetIV(const uint8_t* iv, uint32_t length) = 0;
    /// Copies the block that the next call starts from to `out`, or with a null `out` stores its size in `length`.
    virtual void GetIV(uint8_t* out, uint32_t* length) const = 0;
    /// Works in place. In CBC, bytes after the last whole block stay as they are.
    virtual void Encrypt(uint8_t* data, uint32_t length) = 0;
    /// In bytes; 0 until a key is set.
    virtual uint32_t GetKeyLength() const = 0;
    /// The reverse of Encrypt.
    virtual void Decrypt(uint8_t* data, uint32_t length) = 0;
    /// The same as SetKey.
    virtual int SetDecryptKey(const uint8_t* key, uint32_t length) = 0;
};

constexpr int kAesCtr = 0;
constexpr int kAesCbc = 1;

/// Makes a cipher of the type kAesCtr or kAesCbc, which the caller deletes, in the memory of `allocator` (null: the C
/// runtime's). Returns null for another type, and when libcrypto cannot be loaded.
ICommonCrypto* CreateAESCrypto(const common::BaseAllocator* allocator, int type);

}  // namespace Korvane::Cryptography
