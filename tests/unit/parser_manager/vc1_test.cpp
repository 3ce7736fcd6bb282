/*
 * Assembles VC-1 streams bit by bit and checks what the parser manager makes of them: the split
 * into access units, their flags, durations and counters, and the probed format. The last test
 * hands Main profile headers straight to the SPL_VC1 classes. Sequence writes a sequence layer
 * with its entry point, while frame() writes just the leading fields of a picture. Which fields a
 * picture has depends on the sequence before it, so the digits given to frame() must agree with
 * the pulldown, interlace and tfcntrflag of that Sequence.
 */
#include <gmock/gmock.h>

#include "spl/vc1/headers.h"
#include "tests/support/unit_split.h"

namespace {

using namespace parser_manager;
using namespace test;
using testing::ElementsAre;

constexpr auto kFormat = common::FormatCode::vc1;
// One frame at the 25 frames a second of a default Sequence, in 27 MHz ticks: 27,000,000 / 25.
constexpr double kFrame = 1'080'000;

// The payload is escaped after its trailing bits are added, and the start code is joined on
// afterwards, because escaping it would hide it. The writer is taken by value, so the caller's own
// copy gets no trailing bits.
Data unit(uint8_t code, BitWriter bits) {
    return join({start_code(code), escape(bits.rbsp_trailing_bits().data())});
}

/// The Advanced profile, coded as 720x576 and shown as 704x576.
struct Sequence {
    uint32_t level = 2;
    bool pulldown = false;
    bool interlace = false;
    bool tfcntrflag = false;
    bool display_ext = true;
    /// Nothing without ASPECT_RATIO_FLAG.
    std::optional<uint32_t> aspect_ratio = 1;
    uint32_t frameratenr = 2;
    uint32_t frameratedr = 1;
    std::optional<uint16_t> framerateexp;
    /// Two buckets have these.
    std::optional<uint16_t> hrd_rate;
    uint32_t bit_rate_exponent = 0;

    /// With an entry point.
    Data data() const {
        BitWriter bits;
        // Coded sizes are stored as half the size less one: (359 + 1) * 2 = 720 and (287 + 1) * 2
        // = 576.
        bits.bits(2, 3).bits(3, level).bits(2, 1).bits(9, 0).bits(12, 359).bits(12, 287);
        bits.flag(pulldown).flag(interlace).flag(tfcntrflag).bits(3, 0b010).flag(display_ext);
        if (display_ext) {
            bits.bits(14, 703).bits(14, 575).flag(aspect_ratio.has_value());
            if (aspect_ratio) bits.bits(4, *aspect_ratio);
            // Ratio 15 spells out the shape of a pixel. At 704x576 a pixel of 18:11 gives a
            // picture of 704 * 18 to 576 * 11, which is 2:1.
            if (aspect_ratio == 15) bits.u8(18).u8(11);
            bits.flag(true).flag(framerateexp.has_value());
            // The 16-bit form counts in steps of 1/32, less one, so 1024 means 1025 / 32. The
            // other form holds two table codes: 2 with 1 is 25 and 2 with 2 is 25000 / 1001.
            framerateexp ? bits.u16(*framerateexp) : bits.u8(frameratenr).bits(4, frameratedr);
            bits.flag(true).bits(24, 0);
        }
        bits.flag(hrd_rate.has_value());
        // The first bucket's rate is (hrd_rate + 1) << (6 + bit_rate_exponent) bits a second: 999
        // with exponent 0 makes 64,000 bits, or 8000 bytes. The 48 zero bits are its buffer size
        // and both values of the second bucket.
        if (hrd_rate) bits.bits(5, 2).bits(4, bit_rate_exponent).bits(4, 0).u16(*hrd_rate).bits(48, 0);
        return join({unit(0x0F, bits), entry_point()});
    }

    // Each of the two buckets adds 8 bits to the entry point, so its length follows from the
    // sequence layer.
    Data entry_point() const { return unit(0x0E, BitWriter().bits(13, 0x800).bits(hrd_rate ? 16 + 3 : 3, 0)); }
};

/// A frame whose header has these binary digits; spaces part the fields.
Data frame(std::string_view digits) {
    BitWriter bits;
    for (char digit : digits)
        if (digit != ' ') bits.flag(digit == '1');
    return unit(0x0D, bits);
}

// The picture type is a prefix code: 0 is P, 10 is B, 110 is I, 1110 is BI and 1111 is a skipped
// picture.
const Data kIntra = frame("110");
const Data kPredicted = frame("0");

TEST(Vc1, SequenceLayersAndEntryPointsOpenAUnit) {
    const std::vector<Data> units = {
        join({Sequence{}.data(), kIntra, start_code(0x0B), filler(30)}),
        kPredicted,
        frame("10"),
        frame("1110"),
        join({Sequence{}.entry_point(), kIntra}),
        join({Sequence{}.data(), kIntra}),
        frame("1111"),
    };
    expect_units(ManagerFeed::probing(kFormat), units);

    constexpr uint32_t kTop = AU_TOP_FIELD_FIRST;
    // BI is flagged as B, and a skipped picture gets no type flag. An entry point without a
    // sequence layer opens a unit but does not set AU_SEQUENCE_START.
    EXPECT_THAT(ManagerFeed(ManagerFeed::probing(kFormat)).feed(join(units)).each(&au_struct::flags),
                ElementsAre(kTop | AU_SEQUENCE_START | AU_I_PICTURE, kTop | AU_P_PICTURE, kTop | AU_B_PICTURE,
                            kTop | AU_B_PICTURE, kTop | AU_I_PICTURE, kTop | AU_SEQUENCE_START | AU_I_PICTURE, kTop));
}

TEST(Vc1, RepeatedFramesLastLongerAndSkippedPicturesHaveACounterToo) {
    ManagerFeed feed(ManagerFeed::probing(kFormat));
    // After the type come the 8-bit counter and a 2-bit count of repeats, so "10" shows the frame
    // 1 + 2 = 3 times.
    feed.feed(join({Sequence{.pulldown = true, .tfcntrflag = true}.data(), frame("110 11000000 00"),
                    frame("0 00000111 10"), frame("1111 00001000 01"), frame("1111 00001001 00")}));
    EXPECT_THAT(feed.each(&au_struct::temporal_ref), ElementsAre(192, 7, 8, 9));
    EXPECT_THAT(feed.each(&au_struct::duration), ElementsAre(kFrame, 3 * kFrame, 2 * kFrame, kFrame));
}

TEST(Vc1, ARepeatedFieldLastsHalfAFrame) {
    const Data fields = join({frame("11 101 00"), start_code(0x0C), filler(9)});
    ManagerFeed feed(ManagerFeed::probing(kFormat));
    // With interlace, the frame coding mode comes first (0, 10 or 11) and the last two digits are
    // top field first and repeat field. The second field, start code 0x0C, joins the unit of the
    // first, hence three durations.
    feed.feed(
        join({Sequence{.pulldown = true, .interlace = true}.data(), frame("0 110 11"), frame("10 0 01"), fields}));
    EXPECT_THAT(feed.each(&au_struct::duration), ElementsAre(1.5 * kFrame, 1.5 * kFrame, kFrame));
    EXPECT_THAT(feed.each(&au_struct::flags),
                ElementsAre(AU_SEQUENCE_START | AU_I_PICTURE | AU_TOP_FIELD_FIRST | AU_REPEAT_FIELD,
                            AU_P_PICTURE | AU_REPEAT_FIELD, AU_B_PICTURE));
}

TEST(Vc1, TheFormatComesFromTheSequenceLayer) {
    const struct {
        Sequence sequence;
        uint32_t width;
        double frame_rate;
        std::pair<uint32_t, uint32_t> aspect;
        uint32_t byte_rate;
    } cases[] = {
        {{.level = 4, .display_ext = false}, 720, 0, {0, 0}, 16'875'000},
        {{.aspect_ratio = 2, .frameratedr = 2}, 704, 25'000.0 / 1001, {4, 3}, 2'500'000},
        // Reserved, and read as in the table of the other formats.
        {{.aspect_ratio = 14, .frameratenr = 8}, 704, 0, {44, 27}, 2'500'000},
        {{.aspect_ratio = 0, .frameratedr = 3, .hrd_rate = 0xFFFF, .bit_rate_exponent = 15},
         704,
         0,
         {1, 1},
         UINT32_MAX},
        {{.aspect_ratio = std::nullopt}, 704, 25, {0, 0}, 2'500'000},
        // The zeros of the colour format are escaped, and the rate lies behind them.
        {{.aspect_ratio = 15, .framerateexp = 1024, .hrd_rate = 999}, 704, 1025.0 / 32, {2, 1}, 8000},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        // The picture in front of the sequence layer has to be skipped, and neither picture may
        // end up in the configuration.
        const init_struct format = probe_format(kFormat, join({kPredicted, row.sequence.data(), kPredicted}));
        EXPECT_EQ(config_of(format), row.sequence.data());
        EXPECT_EQ(std::tuple(format.profile, format.level), std::tuple(3, row.sequence.level));
        EXPECT_EQ(std::tuple(format.width, format.height), std::tuple(row.width, 576));
        EXPECT_DOUBLE_EQ(format.frame_rate, row.frame_rate);
        EXPECT_EQ(std::pair(format.aspect_x, format.aspect_y), row.aspect);
        // Without a bucket the rate is the limit of the level, 20 Mbit/s or 2,500,000 bytes for
        // level 2. Exponent 15 with 0xFFFF makes 2^37 bits, or 2^34 bytes, which is capped at
        // UINT32_MAX.
        EXPECT_EQ(format.byte_rate, row.byte_rate);
    }
    EXPECT_EQ(probe_format(kFormat, join({Sequence{.level = 5}.data(), kIntra})).config_size, 0U);
}

TEST(Vc1, AStoredConfigurationIsEnoughToStartBehindTheOnlySequenceLayer) {
    ManagerFeed feed({.format = probe_format(kFormat, join({Sequence{}.data(), kIntra}))});
    EXPECT_THAT(feed.feed(join({kIntra, kPredicted})).each(&au_struct::duration), ElementsAre(kFrame, kFrame));
}

TEST(Vc1, MainProfilePicturesFollowTheirSequenceHeader) {
    using SPL_VC1::PictureType;
    SPL_VC1::VC1HdrSequenceLayer sequence;
    // The two words differ in one reserved bit, which must be 1.
    EXPECT_FALSE(sequence.Parse(unit(0x0F, BitWriter().u32(0x4000'0093))));
    ASSERT_TRUE(sequence.Parse(unit(0x0F, BitWriter().u32(0x4001'0093))));
    for (auto [digits, type] : {std::pair("0 00 0 1", PictureType::p), std::pair("1 11 1 01", PictureType::i),
                                std::pair("1 11 1 00", PictureType::b)}) {
        SPL_VC1::VC1HdrPictureLayer picture;
        EXPECT_TRUE(picture.Parse(frame(digits), sequence));
        EXPECT_EQ(picture.picture_type, type) << digits;
    }
}

}  // namespace
