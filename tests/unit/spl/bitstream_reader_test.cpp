/*
 * Checks the bit reader against streams whose contents are known. One long run of random fields is
 * written once and read back twice, plain and with escape bytes inserted, and both passes must
 * agree on values and positions. The shorter tests fix the limits of Exp-Golomb codes and what the
 * reader reports after a failure.
 */
#include "spl/base/bitstream_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/bit_writer.h"

namespace {

using namespace test;
using SPL::BitstreamReader;

TEST(BitstreamReader, ReadsAndSkipsWhatWasWrittenWithAndWithoutEscapes) {
    std::mt19937 random(1);
    std::vector<std::pair<unsigned, uint32_t>> fields;
    BitWriter writer;
    for (int count = 0; count < 5000; ++count) {
        const unsigned width = random() % 3 == 0 ? random() % 200 : random() % 33;
        // Small values make the runs of zeros that need escapes.
        const uint64_t value = random() % 2 == 0 ? random() % 4 : random();
        // Cut to the low width bits. At 32 the value fits already, and from 64 on the shift would
        // be undefined; fields wider than 32 are skipped, not compared.
        fields.emplace_back(width, width < 32 ? value % (uint64_t{1} << width) : value);
        writer.bits(width, value);
    }
    for (const auto escaping : {BitstreamReader::Escaping::none, BitstreamReader::Escaping::nal_unit}) {
        const Data data = escaping == BitstreamReader::Escaping::none ? writer.data() : escape(writer.data());
        BitstreamReader reader(data, escaping);
        uint64_t position = 0;
        for (const auto& [width, value] : fields) {
            if (width > 32) {
                reader.SkipBits(width);
            } else {
                ASSERT_EQ(reader.ReadBits(width), value);
            }
            // Positions count payload bits, so escape bytes must not move them.
            ASSERT_EQ(reader.BitPosition(), position += width);
        }
        reader.ByteAlign();
        EXPECT_TRUE(reader.IsOk());
        EXPECT_EQ(reader.BitsLeft(), 0U);
    }
}

TEST(BitstreamReader, ReadsExpGolombCodesUpToTheLongest) {
    // se(-INT32_MAX) maps to 2 * (2^31 - 1) = 2^32 - 2, the same code as ue(UINT32_MAX - 1), with
    // 31 leading zeros.
    const Data data = BitWriter().ue(0).ue(6).se(-1).se(1).ue(UINT32_MAX - 1).se(INT32_MAX).se(-INT32_MAX).data();
    BitstreamReader reader(data);
    for (uint32_t value : {0U, 6U}) EXPECT_EQ(reader.ReadUE(), value);
    for (int32_t value : {-1, 1}) EXPECT_EQ(reader.ReadSE(), value);
    EXPECT_EQ(reader.ReadUE(), UINT32_MAX - 1);
    for (int32_t value : {INT32_MAX, -INT32_MAX}) EXPECT_EQ(reader.ReadSE(), value);
    EXPECT_TRUE(reader.IsOk());
}

TEST(BitstreamReader, TellsAnIllegalCodeFromOneThatIsCutOff) {
    // 32 zero bits are illegal already, but 24 may still become a legal code.
    const std::pair<Data, bool> cases[] = {
        {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {{0, 0, 0, 0}, false},
        {BitWriter().ue(101).data(), false},
        {{0, 0, 0}, true},
        {{0, 1}, true},
        {{}, true},
    };
    for (const auto& [data, ran_out] : cases) {
        BitstreamReader reader(data);
        EXPECT_EQ(reader.ReadUE(100), 0U);
        EXPECT_FALSE(reader.IsOk());
        // The first failure must stick: neither call may change its cause.
        reader.SkipBits(1);
        reader.Require(false);
        EXPECT_EQ(reader.RanOut(), ran_out) << testing::PrintToString(data);
    }
}

TEST(BitstreamReader, YieldsOnesOnceItHasRunOut) {
    const Data data = {0xA4, 0};
    BitstreamReader reader(data);
    EXPECT_EQ(reader.ReadBits(8), 0xA4U);
    EXPECT_EQ(reader.ReadBits(9), 1U);
    // Past the end the result is the number 1, not set bits, which would give 255.
    EXPECT_EQ(reader.ReadBits(8), 1U);
    EXPECT_EQ(reader.BitsLeft(), 0U);
}

}  // namespace
