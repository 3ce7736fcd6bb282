/*
 * Writes H.263 picture headers bit by bit and checks the units, formats and durations made of
 * them. The writers at the top share picture_start and differ in what follows it. The tests send
 * their pictures through ManagerFeed or probe_format, or straight to the probe of the stream
 * descriptor.
 */
#include <gmock/gmock.h>

#include "spl/h263/probe.h"
#include "tests/support/unit_split.h"

namespace {

using namespace parser_manager;
using namespace test;
using testing::Each;
using testing::ElementsAre;

constexpr auto kFormat = common::FormatCode::h263;
constexpr unsigned kQcif = 2;

// A source format of 7 announces an extended header, which the caller has to write next.
BitWriter picture_start(uint8_t tr, unsigned source_format) {
    return BitWriter().bits(22, 0x20).u8(tr).bits(5, 0b10'000).bits(3, source_format);
}

Data picture(uint8_t tr, bool inter, unsigned source_format = kQcif) {
    return picture_start(tr, source_format).flag(inter).bits(4, 0).bytes(filler(20)).data();
}

/// An intra picture of 640x480 samples with a clock of its own.
Data custom_picture(bool conversion_code, unsigned divisor) {
    BitWriter bits = picture_start(0, 7);
    bits.bits(3, 1).bits(3, 6).flag(true).bits(10, 0).bits(4, 0b1000).bits(9, 1).flag(false);
    // The size is stored in units of four: (159 + 1) * 4 = 640 and 120 * 4 = 480.
    bits.bits(4, 15).bits(9, 159).flag(true).bits(9, 120).u16(0x0101).flag(conversion_code).bits(7, divisor);
    return bits.bytes(filler(20)).data();
}

/// An extended picture that states nothing but its type.
Data brief_picture(unsigned type_code) {
    // The three zero bits say that size and clock are not repeated, so those stated earlier stay
    // in force.
    return picture_start(1, 7).bits(3, 0).bits(3, type_code).bits(6, 1).bytes(filler(20)).data();
}

TEST(H263, EveryPictureIsAUnitThatStartsASequence) {
    // Opens with the same 17 bits as a picture, but its group number is 1 and not 0, so it must
    // not start a unit.
    const Data group_of_blocks = join({{0, 0, 0x84}, filler(9)});
    // The picture with source format 6 is not taken for one and stays in the unit before it.
    const std::vector<Data> units = {join({picture(0, false), group_of_blocks}), picture(1, true),
                                     join({picture(2, true), picture(3, true, 6)}), brief_picture(3)};
    // The stream type of MPEG-4 video also stands for its short header.
    const ManagerFeed::Settings settings{.stream_type = common::StreamType::mpeg4_video, .defer_attach = true};
    expect_units(settings, units);

    ManagerFeed feed(settings);
    feed.feed(join(units));
    constexpr uint32_t kAlways = AU_SEQUENCE_START | AU_PROGRESSIVE;
    EXPECT_THAT(feed.each(&au_struct::flags), ElementsAre(kAlways | AU_I_PICTURE, kAlways | AU_P_PICTURE,
                                                          kAlways | AU_P_PICTURE, kAlways | AU_B_PICTURE));
    EXPECT_THAT(feed.each(&au_struct::temporal_ref), ElementsAre(0, 1, 2, 1));
    const init_struct format = feed.format.value();
    EXPECT_EQ(std::tuple(format.format, format.profile, format.width, format.height),
              std::tuple(kFormat, kQcif, 176, 144));
    EXPECT_EQ(config_of(format), units[0]);
}

TEST(H263, ACustomClockKeepsItsFractionAndHoldsUntilItIsStatedAgain) {
    // The rate is 1800000 / (divisor * 1001) with the conversion code and 1800000 / (divisor *
    // 1000) without: 60 gives 29.97 and 72 gives 25. A divisor of 0 falls back to 29.97.
    const struct {
        bool conversion_code;
        unsigned divisor;
        double frame_rate;
    } cases[] = {{true, 60, 29.97}, {false, 72, 25}, {false, 127, 14.173}, {false, 0, 29.97}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.divisor);
        const Data rest = repeat(brief_picture(1), 3);
        const init_struct format =
            probe_format(kFormat, join({custom_picture(row.conversion_code, row.divisor), rest}));
        EXPECT_EQ(std::tuple(format.width, format.height), std::tuple(640, 480));
        EXPECT_NEAR(format.frame_rate, row.frame_rate, 0.001);

        // Nothing in rest states a clock, so the durations have to come from the format: 1080000
        // ticks at 25 pictures a second.
        const std::vector<double> durations = ManagerFeed({.format = format}).feed(rest).each(&au_struct::duration);
        EXPECT_EQ(durations.size(), 3U);
        EXPECT_THAT(durations, Each(testing::DoubleNear(27e6 / format.frame_rate, 0.001)));
    }
}

TEST(H263, TheProbeComparesTheFirstPictureWithTheThird) {
    const Data first = picture(0, false);
    // The strict probe wants three pictures but allows a byte before them; the lenient one takes
    // two, but only at the start. A third picture of another size fails both, even with three
    // equal ones behind it.
    const struct {
        Data stream;
        bool strict;
        bool lenient;
    } cases[] = {
        {repeat(first, 3), true, true},
        {repeat(first, 2), false, true},
        {join({filler(1), repeat(first, 3)}), true, false},
        {join({first, first, picture(0, false, 3), repeat(first, 3)}), false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        EXPECT_EQ(SPL_H263::H263StreamDescriptor().Probe(row.stream, true), row.strict);
        EXPECT_EQ(SPL_H263::H263StreamDescriptor().Probe(row.stream, false), row.lenient);
    }
}

}  // namespace
