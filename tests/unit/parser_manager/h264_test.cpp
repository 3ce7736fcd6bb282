/*
 * Builds small H.264 streams from parameter sets and slices, feeds them to the parser manager and
 * checks where it cuts them into units, which flags and times the units get and what format it
 * reports. Unit tests go through expect_units, which joins the expected units into the input and
 * wants the same units back. Format tests mostly go through format_of, which probes a stream and
 * hands out the result. Tests of seeking and of given rates open a feed with such a format instead
 * of probing.
 */
#include <gtest/gtest.h>

#include "tests/support/h264_writer.h"
#include "tests/support/manager_feed.h"

namespace {

using namespace parser_manager;
using namespace test;
using namespace test::h264;
using common::FormatCode;

constexpr uint32_t kKeyFrame = AU_SEQUENCE_START | AU_IDR | AU_I_PICTURE;
// Masked out in expect_units, so a test of unit boundaries need not state them; the picture timing
// test looks at them on its own.
constexpr uint32_t kScanFlags = AU_TOP_FIELD_FIRST | AU_PROGRESSIVE | AU_INTERLACED | AU_REPEAT_FIELD;
// One frame at 25 frames a second: 27,000,000 ticks / 25 = 1,080,000.
constexpr double kFrameDuration = 1'080'000;

struct Unit {
    std::vector<Data> nal_units;
    /// Apart from kScanFlags.
    uint32_t flags = AU_P_PICTURE;
};

ManagerFeed::Settings one_view() {
    return ManagerFeed::probing(FormatCode::h264);
}

ManagerFeed::Settings all_views() {
    ManagerFeed::Settings settings = ManagerFeed::probing(FormatCode::h264_mvc);
    settings.es_input = true;
    settings.stream_type = common::StreamType::mvc;
    return settings;
}

// The input is the expected units laid end to end, so equal units also prove that no byte is
// dropped, repeated or moved to a neighbour. Pieces of one byte cut through start codes and
// headers, and the result must not depend on the piece size.
void expect_units(const ManagerFeed::Settings& settings, const std::vector<Unit>& units) {
    Data stream;
    for (const Unit& unit : units) stream += join(unit.nal_units);
    for (const size_t piece_size : {1, 184, 65536}) {
        ManagerFeed feed(settings);
        // The count is asserted first because the loop below uses positions in units to index
        // feed.units.
        ASSERT_EQ(feed.feed(stream, piece_size).units.size(), units.size()) << "pieces of " << piece_size;
        for (size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(feed.units[i].bytes, join(units[i].nal_units)) << "unit " << i << ", pieces of " << piece_size;
            EXPECT_EQ(feed.units[i].flags & ~kScanFlags, units[i].flags) << "unit " << i;
        }
    }
}

// value() throws when the stream yields no format, which fails the calling test. The feed is a
// temporary, so the format is returned by value.
init_struct format_of(const std::vector<Data>& nal_units, const ManagerFeed::Settings& settings = one_view()) {
    return ManagerFeed(settings).feed(join(nal_units)).format.value();
}

// A delimiter, SPS, PPS or SEI after a picture can open the next unit, while filler data (12) and
// the end of the sequence (10) stay with the picture before them. A PPS between two slices of one
// picture does not split it, so that cut depends on the slice that follows. recovery_point(3)
// before a P picture sets no flag, but recovery_point() before the IDR picture does.
TEST(H264Units, BeginWithTheFirstNalUnitAfterAPicture) {
    const Data sps = Sps{}.data();
    const Data pps = Pps{}.data();
    // A further slice of the IDR picture, as it starts at macroblock 9 and not at 0.
    const Data more_of_idr = Slice{.type = kI, .idr = true, .first_mb = 9}.data();
    // Without its leading zero byte the start code has three bytes, and the cut must fall directly
    // on it.
    const Data short_start_code = [](const Data& unit) { return Data(unit.begin() + 1, unit.end()); }(p_slice(1));
    expect_units(one_view(),
                 {
                     {{delimiter(), sps, pps, idr_slice(), more_of_idr, nal_unit({12}, filler(5000))}, kKeyFrame},
                     {{short_start_code, pps, p_slice(1)}},
                     {{Slice{.type = kB, .frame_num = 2, .order_lsb = 1, .reference = false}.data()}, AU_B_PICTURE},
                     {{pps, p_slice(2)}},
                     {{sei({recovery_point(3)}), p_slice(2), nal_unit({10}, {})}},
                     {{delimiter(), sei({recovery_point()}), sps, pps, idr_slice()}, kKeyFrame | AU_RECOVERY_POINT},
                     {{p_slice(1)}},
                     {{sps, pps, Sps{.id = 1}.data(), idr_slice()}, kKeyFrame},
                 });
}

// Two fields of opposite parity with the same frame number share a unit, even with a delimiter, a
// PPS or an SEI between them. The top field of order 6 stays alone because another top field
// follows it. The recovery point between the fields of the last pair does not flag their unit.
TEST(H264Units, HoldAFrameOrAPairOfFields) {
    const auto picture = [](uint32_t frame_num, uint32_t order, Structure structure, bool reference = true) {
        return Slice{.frame_num = frame_num, .order_lsb = order, .structure = structure, .reference = reference}.data();
    };
    // This field is IDR and the bottom field after it is not, yet the pair counts as one key
    // frame.
    const Data first_field = Slice{.type = kI, .idr = true, .structure = kTop}.data();
    expect_units(one_view(),
                 {
                     {{Sps{.frames_only = false}.data(), Pps{}.data(), first_field, picture(0, 1, kBottom)}, kKeyFrame},
                     {{picture(1, 2, kFrame, false)}},
                     {{delimiter(), picture(1, 4, kBottom, false), delimiter(), picture(1, 5, kTop, false)}},
                     {{picture(1, 6, kTop, false)}},
                     {{picture(1, 8, kTop), Pps{}.data(), picture(1, 8, kTop), sei({recovery_point()}),
                       picture(1, 9, kBottom), Pps{}.data(), picture(1, 9, kBottom)}},
                 });
}

// A dependent slice joins the base picture before it, whether prefix units or a view delimiter
// mark the views. Parameter sets between the two views therefore open no unit. A recovery point
// behind the view delimiter leaves the flags of the unit alone.
TEST(H264Units, KeepDependentViewsWithTheirBaseView) {
    const Data sps = Sps{}.data();
    const Data pps = Pps{}.data();
    expect_units(all_views(), {
                                  {{sps, subset_sps(), pps, prefix(), idr_slice(), dependent_slice(0)}, kKeyFrame},
                                  {{prefix(), p_slice(1), prefix(), p_slice(1), pps, dependent_slice(1)}},
                                  {{sps, subset_sps(), pps, prefix(), idr_slice(), dependent_slice(0)}, kKeyFrame},
                              });
    expect_units(
        all_views(),
        {
            {{delimiter(), sps, pps, idr_slice(), view_delimiter(), subset_sps(), pps, dependent_slice(0)}, kKeyFrame},
            {{delimiter(), p_slice(1), view_delimiter(), subset_sps(), sei({recovery_point()}), dependent_slice(1)}},
            {{delimiter(), p_slice(2), view_delimiter(), dependent_slice(2)}},
        });
}

// With no base view in the stream, the dependent slices make the units. The first one is flagged
// as the start of a sequence, but as a P picture and not as IDR.
TEST(H264Units, OfADependentViewAloneAreItsPictures) {
    const std::vector first = {view_delimiter(), subset_sps(), Pps{}.data(), dependent_slice(0)};
    expect_units(one_view(), {{first, AU_SEQUENCE_START | AU_P_PICTURE}, {{view_delimiter(), dependent_slice(1)}}});
    EXPECT_EQ(format_of(first).format, FormatCode::h264_dependent_view);
}

TEST(H264Units, NeedOnlyTheStoredConfigurationAfterASeek) {
    const init_struct format =
        format_of({Sps{}.data(), Sps{.id = 1}.data(), Pps{}.data(), Pps{.id = 1, .sps_id = 1}.data(), idr_slice()});
    // Refers to PPS 1 and through it to SPS 1, so the second unit relies on the second pair in the
    // stored configuration.
    const Data other_sets = Slice{.frame_num = 2, .pps_id = 1}.data();
    ManagerFeed feed({.format = format});
    for (const Data& lead : {Data{}, Pps{}.data(), sei({recovery_point()})}) {
        // Leaves a slice and a dangling delimiter in the manager. Reset() must discard them, or
        // they would turn up in front of the next data.
        feed.put(join({delimiter(), p_slice(1), delimiter()}));
        feed.manager.Reset();
        feed.units.clear();
        feed.feed(join({filler(7), lead, p_slice(1), other_sets}));
        ASSERT_EQ(feed.units.size(), 2U);
        // The seven filler bytes are not part of the unit, so its first slice lies just behind
        // lead, at offset 0 when lead is empty.
        EXPECT_EQ(feed.units[0].header_offset, lead.size());
        EXPECT_EQ(feed.units[1].bytes, other_sets);
        EXPECT_EQ(feed.units[1].duration, kFrameDuration);
        feed.manager.Reset();
    }
}

/// For an SPS with HRD parameters and pic_struct. `clock` writes the first clock timestamp.
Data pic_timing(uint8_t removal_delay, uint8_t pic_struct, const Fields& clock = {}) {
    BitWriter out;
    // Both delays are written in eight bits, so they can be read back only with an SPS whose HRD
    // parameters give them that length.
    out.u8(removal_delay).u8(0).bits(4, pic_struct).flag(clock != nullptr);
    if (clock) clock(out);
    // Payload type 1 is picture timing. The two zero bits say that no further clock timestamps
    // follow, as some values of pic_struct allow for three.
    return sei({message(1, out.bits(2, 0).rbsp_trailing_bits().data())});
}

// A field lasts 540,000 ticks. In output order the IDR picture shows three fields (pic_struct 5),
// the B picture four (7) and the first P picture six (8). They start at 0, 3 x 540,000 = 1,620,000
// and 7 x 540,000 = 3,780,000, and the last picture at 13 x 540,000 = 7,020,000. The expected list
// is in decoding order.
TEST(H264Times, FollowPictureOrderAndRepeatedFields) {
    ManagerFeed feed(one_view());
    feed.put(join({Sps{.nal_hrd = true, .pic_struct = true}.data(), Pps{}.data(), pic_timing(0, 5), idr_slice()}),
             {.pts = 0});
    const Data b_slice = Slice{.type = kB, .frame_num = 3, .order_lsb = 2, .reference = false}.data();
    feed.feed(join({pic_timing(2, 8), p_slice(2), pic_timing(4, 7), b_slice, pic_timing(6, 4), p_slice(3)}));
    EXPECT_EQ(feed.each(&au_struct::pts), (std::vector<int64_t>{0, 3'780'000, 1'620'000, 7'020'000}));
    // A pic_struct of 4 means bottom field, then top field, with none repeated, so neither of
    // those two flags may be set.
    EXPECT_EQ(feed.units.back().flags & kScanFlags, AU_INTERLACED);
}

// The clock runs at 500 ticks a second, so the first step of the delay, 20, is 40 ms or 20 x
// 54,000 = 1,080,000. Going by the stated rate instead, a frame of two clock ticks would last
// 108,000.
TEST(H264Times, WithoutAFixedRateComeFromTheRemovalDelays) {
    const Data sps = Sps{.time_scale = 500, .fixed_frame_rate = false, .nal_hrd = true, .pic_struct = true}.data();
    ManagerFeed feed({.format = format_of({sps, Pps{}.data(), idr_slice()})});
    feed.feed(join({pic_timing(0, 0), idr_slice(), pic_timing(20, 0), p_slice(1), pic_timing(60, 0), p_slice(2)}));
    EXPECT_EQ(feed.each(&au_struct::duration), std::vector(3, kFrameDuration));
}

TEST(H264Times, FollowTheRateThatTheStreamWasOpenedWithWhereTheVuiDoesNotFixOne) {
    struct Case {
        Sps sps;
        // Frames a second, half the time scale for one unit in a tick: 2000 gives 1000. A time
        // scale of 4,000,000 would give 2,000,000, and 0 is reported instead.
        double stated_rate;
    };
    // A rate that is not fixed, and a fixed one that no pictures have.
    const Case cases[] = {{{.time_scale = 2000, .fixed_frame_rate = false}, 1000}, {{.time_scale = 4'000'000}, 0}};
    for (const auto& [sps, stated_rate] : cases) {
        const Data sets = join({sps.data(), Pps{}.data()});
        init_struct format = format_of({sets, idr_slice()});
        EXPECT_EQ(format.frame_rate, stated_rate);
        EXPECT_EQ(format.frame_rate_is_nominal, !sps.fixed_frame_rate);
        // Takes the place of the rate from the SPS. The parameter sets come twice in the stream
        // below and must not bring the old rate back.
        format.frame_rate = 25;
        ManagerFeed feed({.format = format});
        feed.put(join({sets, idr_slice(), p_slice(1)}), {.pts = 0});
        feed.feed(join({sets, idr_slice(), p_slice(1)}));
        EXPECT_EQ(feed.each(&au_struct::pts), (std::vector<int64_t>{0, 1'080'000, 2'160'000, 3'240'000}));
        EXPECT_EQ(feed.each(&au_struct::duration), std::vector(4, kFrameDuration));
    }
}

TEST(H264Times, TimecodesCountFields) {
    const struct {
        uint32_t num_units_in_tick, time_scale, counting_type;
        // Counted in fields: -2 turns 3058 into 3056.
        int8_t time_offset;
        // The field count times the length of a field, plus half the count. At 50 fields a second,
        // 61 seconds and 4 frames make 61 x 50 + 8 = 3058. At a nominal 60 they make 3668, less
        // the 4 fields that drop-frame counting (type 4) skips at the first minute, so 3664. Zero
        // units in a tick give no timecode.
        int64_t timecode;
    } cases[] = {
        {1, 50, 0, 0, 3058 * 540'000 + 3058 / 2},
        {1, 50, 0, -2, 3056 * 540'000 + 3056 / 2},
        {1001, 60000, 4, 0, 3664 * 450'450 + 3664 / 2},
        {0, 50, 0, 0, common::kNoTime},
    };
    for (const auto& test : cases) {
        const Sps sps{.num_units_in_tick = test.num_units_in_tick,
                      .time_scale = test.time_scale,
                      .nal_hrd = true,
                      .pic_struct = true};
        const Data timing = pic_timing(0, 0, [&](BitWriter& out) {  // 00:01:01:04
            // The three bits with value 4 announce a full timestamp, so seconds, minutes and hours
            // follow without flags of their own.
            out.bits(3, 0).bits(5, test.counting_type).bits(3, 4).u8(4).bits(6, 1).bits(6, 1).bits(5, 0);
            out.u8(static_cast<uint8_t>(test.time_offset));
        });
        ManagerFeed feed(one_view());
        const au_struct unit = feed.feed(join({sps.data(), Pps{}.data(), timing, idr_slice()})).units.at(0);
        EXPECT_EQ(unit.timecode, test.timecode);
        EXPECT_EQ(unit.has(AU_TIMECODE), test.timecode >= 0);
        EXPECT_EQ(unit.tc_offset, test.time_offset);
    }
}

TEST(H264Format, SizeIsCroppedAtTheRightAndTheBottom) {
    const struct {
        Sps sps;
        // The crop values are left, right, top and bottom. In 4:2:0 frames they count pairs: 320 -
        // 2 x 2 = 316 and 240 - 2 x 4 = 232, with left and top not taken off. With field coding a
        // step is four lines: 480 - 4 x 4 = 464.
        uint32_t width, height;
    } cases[] = {
        {{.crop = {1, 2, 3, 4}}, 316, 232},
        {{.frames_only = false, .crop = {0, 2, 0, 4}}, 316, 464},
        {{.profile = 100, .chroma_format = 0, .crop = {0, 2, 0, 4}}, 318, 236},
        {{.profile = 44, .chroma_format = 2, .crop = {0, 2, 0, 4}}, 316, 236},
        {{.profile = 244, .chroma_format = 3, .crop = {0, 200, 0, 4}}, 120, 236},
        {{.crop = {0, 2, 100, 21}}, 320, 240},
        {{.crop = {0, 0x80000001, 0, 0}}, 320, 240},
    };
    // The last two crops are ignored as a whole. Top and bottom together would remove 2 x 121 =
    // 242 of 240 lines, and 0x80000001 doubled in 32 bits would wrap to a plausible 2.
    for (const auto& [sps, width, height] : cases) {
        // The slice header must match its SPS: chroma format 3 adds a colour plane here, and an
        // SPS that allows fields gets a field.
        const Slice slice{.structure = sps.frames_only ? kProgressive : kTop, .colour_plane = sps.chroma_format == 3};
        const init_struct format = format_of({sps.data(), Pps{}.data(), slice.data()});
        EXPECT_EQ(std::pair(format.width, format.height), std::pair(width, height));
        EXPECT_EQ(format.top_field_first, !sps.frames_only);
    }
}

TEST(H264Format, DescribesAnIntraStreamOfHalfHeight) {
    const Sps sps{.profile = 122,
                  .constraints = 0x10,
                  .level = 41,
                  .chroma_format = 2,
                  .bit_depth_minus8 = 2,
                  .aspect_ratio_idc = 14,
                  .nal_hrd = true};
    Data umid = BitWriter().u32(0xF7493EB3).u32(0xD4004796).u32(0x8686C970).u32(0x7B64372A).bytes(ascii("UMID")).data();
    // Behind the 16 identifier bytes and the four letters, the filler puts 0xC0 at offset 16 + 4 +
    // 21 = 41 of the message.
    umid += join({filler(21), {0xC0}, filler(34)});
    const init_struct format = format_of({sps.data(), Pps{}.data(), sei({message(5, umid)}), idr_slice()});
    EXPECT_EQ(format.avc_intra_class, 2);
    // The SPS keeps the default of 240 coded lines, and the format must report twice that.
    EXPECT_EQ(format.height, 480U);
    // Aspect code 14 is a sample aspect of 4:3. Over 320 x 480 it gives 1280:1440, expected as
    // 16:18 and not reduced to 8:9.
    EXPECT_EQ(std::pair(format.aspect_x, format.aspect_y), std::pair(16U, 18U));
    EXPECT_EQ(format.frame_rate, 25);
    EXPECT_EQ(format.byte_rate, 160'000U);
    EXPECT_TRUE(format.constant_bit_rate);
}

TEST(H264Format, ComesFromAnSpsWhoseVuiEndsEarly) {
    const init_struct whole = format_of({Sps{.aspect_ratio_idc = 14}.data(), Pps{}.data(), idr_slice()});
    // After the aspect ratio, and inside the timing information.
    for (const size_t vui_bits : {9U, 40U}) {
        // Nine bits hold the presence flag and the eight-bit aspect code. Forty cannot hold both
        // 32-bit timing values.
        const Data sps = Sps{.aspect_ratio_idc = 14, .vui_bits = vui_bits}.data();
        expect_units(one_view(), {{{sps, Pps{}.data(), idr_slice()}, kKeyFrame}, {{p_slice(1)}}});
        const init_struct format = format_of({sps, Pps{}.data(), idr_slice()});
        EXPECT_EQ(format.format, FormatCode::h264);
        // Size and aspect lie before the cut and must match the whole SPS. The frame rate is not
        // compared, as its fields are incomplete.
        EXPECT_EQ(std::tuple(format.width, format.height, format.aspect_x, format.aspect_y),
                  std::tuple(whole.width, whole.height, whole.aspect_x, whole.aspect_y));
    }
}

TEST(H264Format, OfSeveralViewsWaitsForTheSecond) {
    ManagerFeed feed(all_views());
    feed.put(join({Sps{}.data(), Pps{}.data(), idr_slice()}));
    // The base view is there, but a format reported now would miss the second view.
    EXPECT_FALSE(feed.format);
    feed.put(join({subset_sps(), Pps{}.data(), dependent_slice(0)}));
    EXPECT_EQ(feed.format.value().format, FormatCode::h264_mvc);
    EXPECT_EQ(feed.format.value().view_count, 2U);
}

}  // namespace
