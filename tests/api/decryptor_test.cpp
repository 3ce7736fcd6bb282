/*
 * Checks the static transport stream decryptor against published AES vectors. One test decrypts
 * payloads in place through the function and context that the decryptor hands out, with whole
 * blocks, a residue, both or neither. The other changes one argument at a time from a supported
 * set and expects no decryptor.
 */
#include "kv_demux/decryptor.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/hex.h"

namespace {

using test::from_hex;
using DecryptorPtr = std::unique_ptr<ts_decryptor_struct, void (*)(ts_decryptor_struct*)>;

// The key, the IVs and the whole blocks are those of NIST SP 800-38A, F.2.1 and F.5.1.
const auto kKey = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
const auto kIv = from_hex("000102030405060708090a0b0c0d0e0f");
const auto kIv2 = from_hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
const std::string kCipherBlocks = "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2";
const std::string kPlainBlocks = "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51";

// The defaults describe a supported decryptor, so that a test names only the field it spoils.
struct Arguments {
    uint32_t mode = KV_DECRYPT_MODE_AES128_CBC;
    uint32_t termination = KV_DECRYPT_TERMINATION_RESIDUAL;
    const uint8_t* key = kKey.data();
    uint32_t key_length = 16;
    const uint8_t* iv = kIv.data();
    uint32_t iv_length = 16;
    const uint8_t* iv2 = kIv2.data();
    uint32_t iv2_length = 16;
};

// The deleter is not called for null, so a refused creation needs no special care.
DecryptorPtr create(const Arguments& a) {
    return {mp2DemuxCreateStaticTSDecryptor(a.mode, a.termination, a.key, a.key_length, a.iv, a.iv_length, a.iv2,
                                            a.iv2_length),
            mp2DemuxDestroyStaticTSDecryptor};
}

TEST(StaticDecryptor, DecryptsBlocksAndResidueAfreshForEachPayload) {
    const DecryptorPtr decryptor = create({});
#ifdef _WIN32
    if (!decryptor) GTEST_SKIP() << "libcrypto cannot be loaded";
#endif
    ASSERT_TRUE(decryptor);
    // Takes the payload by value, since the decryptor overwrites it; the caller's bytes stay for
    // comparison.
    const auto decrypt = [&](std::vector<uint8_t> payload) {
        decryptor->decrypt(decryptor->context, payload.data(), static_cast<uint32_t>(payload.size()));
        return payload;
    };
    // A residue of zeros lays its mask bare: the encryption of the second IV, XORed first with the last cipher block.
    const std::pair<std::string, std::string> cases[] = {
        {kCipherBlocks, kPlainBlocks},
        {kCipherBlocks + "00000000000000ff", kPlainBlocks + "73a8327f017978f3"},
        {"00000000000000000000", "ec8cdf7398607cb0f2d2"},
        {"", ""},
        {kCipherBlocks, kPlainBlocks},
    };
    for (const auto& [scrambled, clear] : cases) EXPECT_EQ(decrypt(from_hex(scrambled)), from_hex(clear)) << scrambled;

    // A packet of 188 bytes has at most 184 behind its 4-byte header. A longer payload has to come
    // back untouched.
    const std::vector<uint8_t> longest(184), too_long(185);
    EXPECT_NE(decrypt(longest), longest);
    EXPECT_EQ(decrypt(too_long), too_long);
}

TEST(StaticDecryptor, RefusesWhatItDoesNotSupport) {
    const Arguments cases[] = {{.mode = 1},        {.termination = 1}, {.key = nullptr},
                               {.key_length = 15}, {.key_length = 32}, {.iv = nullptr},
                               {.iv_length = 8},   {.iv2 = nullptr},   {.iv2_length = 17}};
    // The pointer difference prints the index of the failing case.
    for (const Arguments& arguments : cases) EXPECT_FALSE(create(arguments)) << &arguments - cases;
    mp2DemuxDestroyStaticTSDecryptor(nullptr);
}

}  // namespace
