/*
 * Writes MPEG-4 Visual headers and VOPs bit by bit and checks the units, flags, times and format
 * that come from them. sequence(), Layer, gov() and vop() each give one building block, and the
 * tests join these into streams for a feed or for probe_format. A VOP can be read only with the
 * layer before it or with a stored one, because the layer sets the width of its time increment.
 * The last test skips the manager and parses layer headers directly.
 */
#include <gmock/gmock.h>

#include "spl/mpeg4/headers.h"
#include "tests/support/unit_split.h"

namespace {

using namespace parser_manager;
using namespace test;
using SPL_MPEG4::VopType;
using testing::ElementsAre;

constexpr auto kFormat = common::FormatCode::mpeg4_video;

Data sequence(uint8_t profile_and_level = 0xF5) {
    return join({start_code(0xB0), {profile_and_level}, start_code(0xB5), {0x09}, start_code(0x00)});
}

/// A layer of 720x576 samples and 30,000 ticks a second.
struct Layer {
    // A value of 15 means that the ratio is written out, here as 64:45.
    uint32_t aspect_ratio_info = 1;
    // In units of 400 bits a second; zero leaves the whole block of buffer parameters out.
    uint32_t bit_rate = 0;
    // Ticks for each VOP; zero means that the layer states no fixed rate.
    uint32_t fixed_increment = 0;
    bool interlaced = false;
    // False clears a bit that must be one, which makes the layer invalid.
    bool marker = true;

    Data data() const {
        BitWriter bits;
        bits.bytes(start_code(0x20)).flag(false).u8(17).flag(false).bits(4, aspect_ratio_info);
        if (aspect_ratio_info == 15) bits.u8(64).u8(45);
        bits.flag(true).bits(2, 1).flag(false).flag(bit_rate != 0);
        // The rate is split into two halves of 15 bits: 40,000 is written as 1 and 7232, as 32,768
        // + 7232 = 40,000. The 48 ones fill the remaining buffer fields and also satisfy the
        // marker bits among them.
        if (bit_rate != 0) bits.bits(15, bit_rate >> 15).flag(true).bits(15, bit_rate).bits(48, UINT64_MAX);
        bits.bits(2, 0).flag(marker).u16(30'000).flag(true).flag(fixed_increment != 0);
        // Increments run up to 29,999 at this resolution, which takes 15 bits. vop() writes the
        // same width, so the two must change together.
        if (fixed_increment != 0) bits.bits(15, fixed_increment);
        bits.flag(true).bits(13, 720).flag(true).bits(13, 576).flag(true).flag(interlaced);
        return bits.bits(8, 0b1000'1100).data();
    }
};

Data gov(unsigned seconds, bool closed) {
    // The time is one hour, two minutes and the given seconds.
    return BitWriter().bytes(start_code(0xB3)).bits(5, 1).bits(6, 2).flag(true).bits(6, seconds).flag(closed).data();
}

Data vop(VopType type, uint32_t increment = 0, bool coded = true) {
    BitWriter bits;
    // The bits 01 are the zero that ends the count of whole seconds, followed by a marker bit.
    bits.bytes(start_code(0xB6)).bits(2, static_cast<unsigned>(type)).bits(2, 0b01).bits(15, increment).flag(true);
    return bits.flag(coded).bytes(filler(coded ? 20 : 0)).data();
}

TEST(Mpeg4, AUnitIsAVopWithTheHeadersBeforeIt) {
    const Data headers = join({sequence(), Layer{.interlaced = true}.data(), start_code(0xB2), ascii("text")});
    // A GOV or a valid layer after a VOP starts the next unit. The layer in the fifth unit is
    // progressive, so the scan flag changes from there on; the damaged one before it leaves the
    // stream interlaced.
    const std::vector<Data> units = {
        join({headers, gov(3, true), vop(VopType::i)}),
        vop(VopType::sprite),
        // A damaged layer neither starts a unit nor replaces the good one.
        join({vop(VopType::b), Layer{.marker = false}.data()}),
        join({gov(4, false), vop(VopType::i)}),
        join({gov(5, false), Layer{}.data(), vop(VopType::p)}),
        vop(VopType::p, 1, /*coded=*/false),
    };
    expect_units(ManagerFeed::probing(kFormat), units);

    ManagerFeed feed(ManagerFeed::probing(kFormat));
    feed.feed(join({filler(9), join(units)}));
    EXPECT_EQ(feed.lead_bytes, 9U);
    EXPECT_THAT(
        feed.each(&au_struct::flags),
        ElementsAre(AU_SEQUENCE_START | AU_GOP_START | AU_CLOSED_GOP | AU_I_PICTURE | AU_INTERLACED, AU_INTERLACED,
                    AU_B_PICTURE | AU_INTERLACED, AU_GOP_START | AU_I_PICTURE | AU_INTERLACED,
                    AU_SEQUENCE_START | AU_GOP_START | AU_P_PICTURE | AU_PROGRESSIVE, AU_P_PICTURE | AU_PROGRESSIVE));
    // The offset points to the VOP itself, behind the headers and the GOV.
    EXPECT_EQ(feed.units.at(0).header_offset, headers.size() + gov(3, true).size());
    EXPECT_EQ(feed.units.at(3).tc.whole_seconds(), 3600 + 2 * 60 + 4);
}

TEST(Mpeg4, TheFormatComesFromTheHeadersBeforeAnIntraVop) {
    const Data headers = join({sequence(), Layer{.aspect_ratio_info = 15, .fixed_increment = 1001}.data()});
    const Data start = join({filler(3), headers, gov(0, true), vop(VopType::p)});
    // Without an intra VOP the probe must not settle, although a complete layer has gone by.
    EXPECT_EQ(probe_format(kFormat, start).config_size, 0U);

    const init_struct format = probe_format(kFormat, join({start, vop(VopType::i)}));
    // Neither the filler before the headers nor the GOV behind them belongs to the configuration.
    EXPECT_EQ(config_of(format), headers);
    // The byte 0xF5 splits into profile 15 and level 5.
    EXPECT_EQ(std::tuple(format.profile, format.level, format.width, format.height), std::tuple(15, 5, 720, 576));
    // 720 x 64 to 576 x 45 is 46,080:25,920, which reduces to 16:9.
    EXPECT_EQ(std::tuple(format.aspect_x, format.aspect_y), std::tuple(16, 9));
    EXPECT_DOUBLE_EQ(format.frame_rate, 30'000.0 / 1001);
    EXPECT_EQ(format.time_increment_resolution, 30'000U);
}

TEST(Mpeg4, TheByteRateStopsAtTheLimitOfTheLevel) {
    const auto byte_rate = [](const Data& before, uint32_t bit_rate) {
        return probe_format(kFormat, join({before, Layer{.bit_rate = bit_rate}.data(), vop(VopType::i)})).byte_rate;
    };
    // 40,000 x 400 / 8 = 2,000,000 bytes a second, which this level allows. The next two levels
    // cut the same rate down to their own limits.
    EXPECT_EQ(byte_rate(sequence(0xE2), 40'000), 2'000'000U);
    EXPECT_EQ(byte_rate(sequence(0xF5), 40'000), 1'000'000U);
    EXPECT_EQ(byte_rate(sequence(0x77), 40'000), 250'000U);
    // With no sequence header a limit still applies. The stated rate is 2^29 x 50 bytes a second,
    // too large for 32 bits, so a wrapped product must not slip under the limit.
    EXPECT_EQ(byte_rate({}, 1 << 29), 4'800'000U);
}

TEST(Mpeg4, WithoutAFixedRateTheIncrementsGiveTheDuration) {
    ManagerFeed feed(ManagerFeed::probing(kFormat));
    feed.feed(
        join({Layer{}.data(), vop(VopType::i), vop(VopType::p, 3003), vop(VopType::b, 1001), vop(VopType::b, 2002)}));
    EXPECT_THAT(feed.each(&au_struct::vop_time), ElementsAre(0, 3003, 1001, 2002));
    // In output order the VOPs are 1001 ticks of 1/30,000 s apart: 27,000,000 x 1001 / 30,000 =
    // 900,900.
    EXPECT_EQ(feed.units.at(3).duration, 900'900);
}

TEST(Mpeg4, AStoredConfigurationIsEnoughToStartBehindTheOnlyLayer) {
    init_struct format = probe_format(kFormat, join({sequence(), Layer{}.data(), vop(VopType::i)}));
    format.frame_rate = 25;
    ManagerFeed feed({.format = format});
    // No layer is fed here, so the width of the increment has to come from the stored format. All
    // increments are zero, and the times follow from the rate of 25 and the order of the VOP
    // types.
    feed.put(vop(VopType::i), {.pts = 0});
    feed.feed(join({vop(VopType::p), vop(VopType::b), vop(VopType::p)}));
    EXPECT_THAT(feed.each(&au_struct::pts), ElementsAre(0, 2 * 1'080'000, 1'080'000, 3 * 1'080'000));
}

// The last field of each layer is right only when all before it were stepped over exactly.
TEST(Mpeg4, RareLayerSyntaxIsSteppedOverExactly) {
    BitWriter bits;
    bits.bytes(start_code(0x2F)).flag(false).u8(4).flag(true).bits(4, 2).bits(3, 1).bits(4, 1).flag(false);
    // A resolution of 1 leaves zero as the sole increment, but the field still takes one bit, as
    // checked below.
    bits.bits(2, 3).bits(4, 0).flag(true).u16(1).flag(true).flag(false);  // grayscale, with one more component
    bits.bits(2, 0).bits(2, 1).bits(56, 0).bits(10, 0).flag(false);       // a static sprite
    bits.flag(true).u8(0).bits(3, 0).flag(true);
    // The first matrix has all 64 values, while the others stop at a zero byte. A parser that
    // expects 64 each time would lose its place here.
    bits.flag(true).bytes(Data(64, 2)).flag(true).u8(9).u8(0).flag(false).flag(true).u8(0);  // matrices
    bits.flag(false).flag(false).bits(2, 1).bits(7 + 5 + 1 + 5 + 7 + 1 + 3, 0);              // complexity
    bits.flag(false).bits(2, 0b10).bits(4, 0b1000).flag(false).flag(true).bits(26, 0).flag(true);
    SPL_MPEG4::MPEG4HdrVidObjLayer layer;
    ASSERT_TRUE(layer.Parse(bits.data()));
    EXPECT_EQ(layer.time_increment_bits, 1U);
    EXPECT_TRUE(layer.newpred_enable && !layer.reduced_resolution_vop_enable && layer.enhancement_type);

    BitWriter fine;
    fine.bytes(start_code(0x20)).flag(false).u8(18).bits(2, 1).bits(3, 1).bits(4, 1).flag(false);
    // Fifty ticks need six bits for an increment, and 50 / 2 gives the rate of 25.
    fine.flag(true).u16(50).flag(true).flag(true).bits(6, 2).flag(true).bits(13, 176).flag(true).bits(13, 144);
    fine.flag(true).flag(false).bits(2, 0b11).bits(6, 0b110'10'0).bits(2, 0);
    // The same object is parsed again, so the values of the grayscale layer must give way to the
    // new ones.
    ASSERT_TRUE(layer.Parse(fine.data()));
    EXPECT_EQ(std::tuple(layer.GetFrameRate(), layer.video_object_layer_height), std::tuple(25, 144));
}

}  // namespace
