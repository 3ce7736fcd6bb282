/*
 * Declares the two AES ciphers, where counter mode derives from CBC and shares its key schedules
 * and IV block through protected accessors. Setting a key prepares both directions at once.
 * Counter mode extends the setting of key and IV, because its unused keystream has to be given up
 * together with them.
 */
#pragma once

#include "crypto/common_crypto.h"
#include "crypto/key_schedule.h"

namespace Korvane::Cryptography {

/// AES in cipher block chaining mode (NIST SP 800-38A, 6.2).
class CAESLibraryImpl : public ICommonCrypto, public common::BaseAllocator {
public:
    // The allocator is a base class, so it is ready before the member initializers below allocate
    // through it.
    explicit CAESLibraryImpl(const BaseAllocator* allocator) : BaseAllocator(ResolveAllocator(allocator)) {}
    CAESLibraryImpl(const CAESLibraryImpl&) = delete;
    CAESLibraryImpl& operator=(const CAESLibraryImpl&) = delete;

    int SetKey(const uint8_t* key, uint32_t length) override;
    void SetIV(const uint8_t* iv, uint32_t length) override;
    void GetIV(uint8_t* out, uint32_t* length) const override;
    void Encrypt(uint8_t* data, uint32_t length) override;
    uint32_t GetKeyLength() const override { return key_length_; }
    void Decrypt(uint8_t* data, uint32_t length) override;
    int SetDecryptKey(const uint8_t* key, uint32_t length) override { return SetKey(key, length); }

protected:
    // Not const, because libcrypto advances the counter in this block.
    AesBlock& current_iv() { return *iv_; }
    // Counter mode needs no deciphering schedule: it enciphers counters in both directions.
    const KeySchedule& encryption() const { return encryption_; }

private:
    uint32_t key_length_ = 0;
    Ptr<AesBlock> iv_ = make<AesBlock>();
    KeySchedule encryption_{KeySchedule::Direction::encrypt};
    KeySchedule decryption_{KeySchedule::Direction::decrypt};
};

/// AES in counter mode (NIST SP 800-38A, 6.5). The IV is the counter, and data may have any length.
class CAESCTRLibraryImpl final : public CAESLibraryImpl {
public:
    using CAESLibraryImpl::CAESLibraryImpl;

    int SetKey(const uint8_t* key, uint32_t length) override;
    void SetIV(const uint8_t* iv, uint32_t length) override;
    void Encrypt(uint8_t* data, uint32_t length) override;
    // XOR with the same keystream undoes itself, so one operation serves both ways.
    void Decrypt(uint8_t* data, uint32_t length) override { Encrypt(data, length); }

private:
    Ptr<AesBlock> keystream_ = make<AesBlock>();
    // How many bytes of `keystream_` are used up, 0 to 15. At 0 the next byte makes libcrypto
    // encipher a new counter block.
    unsigned keystream_position_ = 0;
};

static_assert(sizeof(common::BaseAllocator) % alignof(CAESCTRLibraryImpl) == 0, "objects follow their allocator");

}  // namespace Korvane::Cryptography
