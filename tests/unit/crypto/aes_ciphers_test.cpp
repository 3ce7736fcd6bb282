/*
 * Checks the AES ciphers made by CreateAESCrypto, which work in place on the caller's buffer and
 * carry the IV from call to call. Published vectors run whole and in pieces in both directions,
 * and further tests cover partial blocks, refused types and keys, and failing allocations. Where
 * libcrypto cannot be loaded, the fixture checks that no cipher is made and skips the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "crypto/common_crypto.h"
#include "crypto/key_schedule.h"
#include "tests/support/hex.h"

namespace Korvane::Cryptography {
namespace {

using test::from_hex;

// NIST SP 800-38A, appendix F.
const auto kKey = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
const auto kPlaintext = from_hex(
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");

struct Vector {
    const char* name;
    int type;
    // The last IV is what GetIV returns after all four blocks: in CBC the final ciphertext block,
    // in CTR the initial counter plus 4, so a value ending in feff becomes ff03.
    std::vector<uint8_t> key, iv, ciphertext, last_iv;
    // Pieces of 7 bytes split CTR blocks, so the cipher must remember its place in the keystream.
    // CBC needs multiples of 16, as it leaves a partial block alone.
    uint32_t piece_size;
};

const Vector kVectors[] = {
    {"F.2.1 CBC-AES128", kAesCbc, kKey, from_hex("000102030405060708090a0b0c0d0e0f"),
     from_hex("7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
              "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7"),
     from_hex("3ff1caa1681fac09120eca307586e1a7"), 16},
    {"F.2.5 CBC-AES256", kAesCbc, from_hex("603deb1015ca71be2b73aef0857d7781 1f352c073b6108d72d9810a30914dff4"),
     from_hex("000102030405060708090a0b0c0d0e0f"),
     from_hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
              "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b"),
     from_hex("b2eb05e2c39be9fcda6c19078c6a9d1b"), 32},
    {"F.5.1 CTR-AES128", kAesCtr, kKey, from_hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"),
     from_hex("874d6191b620e3261bef6864990db6ce 9806f66b7970fdff8617187bb9fffdff"
              "5ae4df3edbd5d35e5b4f09020db03eab 1e031dda2fbe03d1792170a0f3009cee"),
     from_hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdff03"), 7},
};

class AesCiphers : public testing::Test {
protected:
    void SetUp() override {
        if (libcrypto_available()) return;
        EXPECT_EQ(CreateAESCrypto(nullptr, kAesCbc), nullptr);
        GTEST_SKIP() << "libcrypto cannot be loaded";
    }
};

TEST_F(AesCiphers, MatchTheNistVectorsWholeAndInPieces) {
    for (const Vector& vector : kVectors) {
        SCOPED_TRACE(vector.name);
        const std::unique_ptr<ICommonCrypto> cipher(CreateAESCrypto(nullptr, vector.type));
        ASSERT_EQ(cipher->SetKey(vector.key.data(), static_cast<uint32_t>(vector.key.size())), kKeyAccepted);
        // Takes the data by value, because the cipher overwrites it, and sets the IV anew, because
        // the run before has moved it on.
        const auto run = [&](auto operation, std::vector<uint8_t> data, size_t piece_size) {
            cipher->SetIV(vector.iv.data(), kAesBlockSize);
            for (size_t at = 0; at < data.size(); at += piece_size)
                (*cipher.*operation)(&data[at], static_cast<uint32_t>(std::min(piece_size, data.size() - at)));
            std::vector<uint8_t> iv(kAesBlockSize);
            cipher->GetIV(iv.data(), nullptr);
            EXPECT_EQ(iv, vector.last_iv);
            return data;
        };
        for (const size_t piece_size : {kPlaintext.size(), size_t{vector.piece_size}}) {
            EXPECT_EQ(run(&ICommonCrypto::Encrypt, kPlaintext, piece_size), vector.ciphertext);
            EXPECT_EQ(run(&ICommonCrypto::Decrypt, vector.ciphertext, piece_size), kPlaintext);
        }
    }
}

TEST_F(AesCiphers, CbcChainsThroughLongDataAndLeavesAPartialBlock) {
    const std::unique_ptr<ICommonCrypto> cipher(CreateAESCrypto(nullptr, kAesCbc));
    cipher->SetKey(kKey.data(), 16);
    const std::vector<uint8_t> plaintext(1000, 0x47);
    auto data = plaintext;
    // 1000 bytes are 62 blocks and 8 bytes, and those 8 stay as they were. The plaintext repeats
    // one byte, so its start serves to check the end.
    cipher->Encrypt(data.data(), 1000);
    EXPECT_TRUE(std::equal(data.end() - 8, data.end(), plaintext.begin()));
    // Goes back to the IV that Encrypt started from, as none had been set; with another IV the
    // first block would come back wrong.
    cipher->SetIV(nullptr, 0);
    cipher->Decrypt(data.data(), 1000);
    EXPECT_EQ(data, plaintext);
}

TEST_F(AesCiphers, RefuseBadTypesAndKeys) {
    EXPECT_EQ(CreateAESCrypto(nullptr, 2), nullptr);
    const std::unique_ptr<ICommonCrypto> cipher(CreateAESCrypto(nullptr, kAesCtr));
    EXPECT_EQ(cipher->SetDecryptKey(kKey.data(), 16), kKeyAccepted);
    EXPECT_EQ(cipher->SetKey(nullptr, 16), kKeyMissing);
    EXPECT_EQ(cipher->SetKey(kKey.data(), 15), kKeySizeUnsupported);
    // The two refused keys leave the length of the accepted one.
    EXPECT_EQ(cipher->GetKeyLength(), 16u);
}

TEST_F(AesCiphers, GiveBackAllTheirMemoryEvenWhenItRunsOut) {
    struct Heap {
        int budget, live = 0;
    };
    const auto allocate = [](void* context, size_t size) -> void* {
        Heap& heap = *static_cast<Heap*>(context);
        // A budget of 2 grants two requests and answers the third with null.
        if (heap.budget-- <= 0) return nullptr;
        ++heap.live;
        return std::malloc(size);
    };
    const auto release = [](void* context, void* memory) {
        --static_cast<Heap*>(context)->live;
        std::free(memory);
    };
    // The number of allocations that making one CTR cipher takes. Change it along with the
    // factory, as the loop expects each smaller budget to throw.
    constexpr int kNeeded = 3;
    for (int budget = 0; budget <= kNeeded; ++budget) {
        Heap heap{budget};
        const common::BaseAllocator allocator{&heap, allocate, release};
        if (budget < kNeeded)
            EXPECT_THROW(CreateAESCrypto(&allocator, kAesCtr), std::bad_alloc);
        else
            delete CreateAESCrypto(&allocator, kAesCtr);
        // Zero means that memory taken before a failure was given back; below zero would be a
        // release too many.
        EXPECT_EQ(heap.live, 0) << budget;
    }
}

}  // namespace
}  // namespace Korvane::Cryptography
