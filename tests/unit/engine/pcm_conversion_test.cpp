/*
 * Checks the conversion of DVD, HDMV and AES3 samples into little-endian PCM, on bytes written as
 * hex. The output is sized first, then shrunk to the count a conversion returns and compared. The
 * tests differ in what becomes of an incomplete end: 24-bit DVD groups carry it to the next call
 * in a PartialGroup, HDMV passes it on unconverted, and AES3 leaves it out.
 */
#include "engine/demux/pcm_conversion.h"

#include <gtest/gtest.h>

#include "common/aes3.h"
#include "tests/support/audio_writer.h"
#include "tests/support/hex.h"

namespace engine {
namespace {

using namespace test;

// A 20-bit or 24-bit group holds two samples of each channel: first the upper 16 bits of all, then
// the low bits. At 20 bits, AB gives A0 to one sample and B0 to the next. Of the 9 bytes in the
// third row, 6 make a group and 3 wait, while 7 or 10 bytes are refused.
TEST(PcmConversion, PutsTheDvdSamplesOfWholeGroupsTogether) {
    const struct {
        uint32_t bits, channels;
        const char* in;
        /// Null when it is refused.
        const char* out;
    } cases[] = {
        {16, 2, "0102 0304 05", "0201 0403 05"},
        {24, 2, "A1A2 B1B2 C1C2 D1D2 A3 B3 C3 D3", "A3A2A1 B3B2B1 C3C2C1 D3D2D1"},
        {24, 1, "A1A2 B1B2 A3 B3 C1C2C3", "A3A2A1 B3B2B1"},
        {20, 3, "A1A2 B1B2 C1C2 D1D2 E1E2 F1F2 AB CD EF", "A0A2A1 B0B2B1 C0C2C1 D0D2D1 E0E2E1 F0F2F1"},
        {20, 3, "A1A2 B1B2 C1C2 D1D2 AB CD", nullptr},
        {24, 1, "A1A2 B1B2 A3 B3 C1", nullptr},
        {0, 0, "010203", "010203"},
    };
    for (const auto& [bits, channels, in, expected] : cases) {
        Data out(converted_pcm_capacity(from_hex(in).size()));
        PartialGroup partial;
        const std::optional<size_t> size = reorder_dvd_lpcm(from_hex(in), bits, channels, partial, out);
        EXPECT_EQ(size.has_value(), expected != nullptr) << in;
        out.resize(size.value_or(0));
        EXPECT_EQ(out, from_hex(expected ? expected : "")) << in;
    }
}

TEST(PcmConversion, SwapsTheHdmvSamplesAndKeepsWhatEndsInsideOne) {
    const struct {
        uint32_t bits;
        const char* in;
        const char* out;
    } cases[] = {
        {16, "0102 0304", "0201 0403"}, {16, "0102 03", "0201 03"}, {24, "010203 0405", "030201 0405"},
        {20, "010203 04", "030201 04"}, {0, "010203", "010203"},
    };
    for (const auto& [bits, in, expected] : cases) {
        Data out(converted_pcm_capacity(from_hex(in).size()));
        out.resize(convert_hdmv_lpcm(from_hex(in), bits, out));
        EXPECT_EQ(out, from_hex(expected)) << in;
    }
}

TEST(PcmConversion, CompletesADvdGroupWithTheNextUnit) {
    PartialGroup partial;
    // The second call brings 9 bytes but writes 12, so the capacity has to allow for the 3 held
    // back before.
    Data out(converted_pcm_capacity(9));
    EXPECT_EQ(reorder_dvd_lpcm(from_hex("A1A2 B1"), 24, 1, partial, out), 0);
    out.resize(reorder_dvd_lpcm(from_hex("B2 A3 B3 C1C2 D1D2 C3 D3"), 24, 1, partial, out).value_or(0));
    EXPECT_EQ(out, from_hex("A3A2A1 B3B2B1 C3C2C1 D3D2D1"));
}

// The third sample has no partner and is left out. A 20-bit 0x12345 moves up four bits to
// 0x123450, hence 50 34 12.
TEST(PcmConversion, TakesTheSamplesOfWholeGroupsOutOfAes3Words) {
    const struct {
        uint32_t bits;
        std::vector<uint32_t> samples;
        const char* packed;
        const char* little_endian;
    } cases[] = {
        {16, {0x1234, 0xFEDC, 1}, "1234 FEDC", "3412 DCFE"},
        {20, {0x12345, 0xFEDCB, 1}, "12345FEDCB", "503412 B0DCFE"},
        {24, {0x123456, 0xFEDCBA, 1}, "123456 FEDCBA", "563412 BADCFE"},
    };
    for (const auto& [bits, samples, packed, little_endian] : cases) {
        const Data words = aes3_words(samples, bits, /*is_data=*/true);
        // Input and output are the same buffer, which the conversion has to allow.
        Data out = words;
        out.resize(common::convert_aes3_frame(out, bits, out));
        EXPECT_EQ(out, from_hex(little_endian));

        out = join({aes3_words({1, 2, 3, 4}, bits), words});
        out.resize(common::unpack_aes3_samples(out, bits, /*skip_preamble=*/true, out));
        EXPECT_EQ(out, from_hex(packed));

        out = words;
        // Skipping the preamble takes off four samples, and there are only three.
        EXPECT_EQ(common::unpack_aes3_samples(words, bits, /*skip_preamble=*/true, out), 0);
    }
}

}  // namespace
}  // namespace engine
