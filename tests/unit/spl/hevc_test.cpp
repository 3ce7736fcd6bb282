/*
 * Tests the HEVC header parsers, the picture order count and the stream probe. Writer structs
 * convert to the bytes of a unit that is legal by default, and a test changes the fields it is
 * about. Slices depend on parsed parameter sets, and the slice header and order count also carry
 * state from one picture to the next. Where syntax of variable length is tested, fields behind it
 * serve as the check that it was read to its exact end.
 */
#include <gtest/gtest.h>

#include "spl/hevc/probe.h"
#include "tests/support/hevc_writer.h"

namespace SPL_HEVC {
namespace {

using namespace test;
using namespace test::hevc;

template <typename Header>
Header parsed(const Data& bytes) {
    Header header;
    header.Parse(bytes);
    return header;
}

ParameterSets default_sets() {
    ParameterSets sets;
    sets.sps.Parse(Data(Sps{}));
    sets.pps.Parse(Data(Pps{}));
    return sets;
}

TEST(HevcHeaders, IllegalValuesAreRefused) {
    EXPECT_TRUE(parsed<THEVCHdrVPS>(Vps{}).IsValid());
    EXPECT_TRUE(parsed<THEVCHdrVPS>(Vps{.layers = 2}).IsInvalid());

    // 14 and 16 are the largest values accepted; 15 and 17 are refused below.
    EXPECT_TRUE(parsed<THEVCHdrSPS>(Sps{.bit_depth = 14, .log2_max_lsb = 16}).IsValid());
    const Syntax too_many_sets = [](BitWriter& out) { out.bits(4, 0).ue(65); };
    const Syntax too_many_pictures = [](BitWriter& out) { out.bits(4, 0).ue(1).ue(65); };
    // The last two sets announce 65 reference sets and 65 pictures in one set. A picture of 2^30
    // by 2^30 has an area of 2^60, far beyond 32 bits.
    for (const Sps& sps : {Sps{.sub_layers = 8}, Sps{.chroma_format = 4}, Sps{.width = 0}, Sps{.bit_depth = 15},
                           Sps{.log2_max_lsb = 17}, Sps{.log2_ctb_size = 40}, Sps{.width = 1 << 30, .height = 1 << 30},
                           Sps{.tools = too_many_sets}, Sps{.tools = too_many_pictures}})
        EXPECT_TRUE(parsed<THEVCHdrSPS>(sps).IsInvalid());

    // A PPS is parsed without its SPS, so the lower limit has to allow for the deepest samples:
    // -(26 + 6 * (14 - 8)) = -62.
    EXPECT_TRUE(parsed<THEVCHdrPPS>(Pps{.id = 63, .init_qp_minus26 = -62}).IsValid());
    for (const Pps& pps : {Pps{.id = 64}, Pps{.init_qp_minus26 = -63}, Pps{.tile_columns = 2000}})
        EXPECT_TRUE(parsed<THEVCHdrPPS>(pps).IsInvalid());
}

TEST(HevcHeaders, AUnitThatIsCutShortWaitsForMore) {
    const Data sps = Sps{.sub_layers = 3};
    for (size_t size = 4; size + 1 < sps.size(); ++size) {
        THEVCHdrSPS header;
        header.Parse(common::take(sps, size));
        EXPECT_TRUE(header.NeedMoreData()) << size;
    }
}

TEST(HevcHeaders, TheVuiIsFoundBehindEveryCodingTool) {
    const Syntax tools = [](BitWriter& out) {
        out.bits(2, 0b11);
        // Even matrices carry their own codes: 16 for the smallest size, 64 for the next, and 65
        // for the larger two, which add a DC value. Odd ones carry a single code that refers to
        // another matrix.
        for (int matrix = 0; matrix < 20; ++matrix) {
            const int codes = matrix % 2 != 0 ? 1 : matrix < 6 ? 16 : matrix < 12 ? 64 : 65;
            out.flag(matrix % 2 == 0);
            for (int code = 0; code < codes; ++code) out.se(-3);
        }
        out.bits(3, 0b001).u8(0x77).ue(0).ue(2).flag(true);
        // {-1, -3, 2}; moved by 1 it is {-2, 1, 3}; moved by 2 and without its last it is {2, 3}.
        out.ue(4).ue(2).ue(1).ue(0).flag(true).ue(1).flag(true).ue(1).flag(true);
        // Flags for a derived set cover the base set's pictures and then the shift itself; 01
        // keeps a picture without using it. A distance that becomes 0 is dropped.
        out.bits(2, 0b10).ue(0).bits(5, 0b1'01'1'1);
        out.bits(2, 0b10).ue(1).bits(5, 0b1'1'00'1);
        // The third set has two pictures, so there are three flags here. A wrong count in an
        // earlier set would change this length and displace the VUI.
        out.bits(2, 0b11).ue(0).bits(3, 0b111);
        // Two long-term pictures with 4 bits of count and one flag each: 10 bits.
        out.flag(true).ue(2).bits(10, 0);
    };
    const auto sps = parsed<THEVCHdrSPS>(Sps{.sub_layers = 3, .tools = tools});
    ASSERT_TRUE(sps.IsValid());
    EXPECT_EQ(sps.vui.GetFrameRate(), 25);
    EXPECT_TRUE(sps.vui.hrd.sub_layers[2].nal[0].cbr_flag);
}

TEST(HevcHeaders, AnIllegalVuiLeavesTheSetValid) {
    // A bad time scale discards the timing and HRD data but not the picture format.
    const auto sps = parsed<THEVCHdrSPS>(Sps{.time_scale = 0});
    EXPECT_TRUE(sps.IsValid());
    EXPECT_EQ(sps.vui.GetFrameRate(), 0);
    EXPECT_FALSE(sps.vui.hrd.HasDelays());
}

TEST(HevcHeaders, TheConformanceWindowCountsChromaSamples) {
    struct Case {
        unsigned chroma_format, crop, width, height;
    };
    // The full size is 1920 by 1088. With format 1 a crop of 4 removes 8 in both directions, with
    // format 2 only in width. 544 * 2 would remove the whole height, so the window is ignored.
    // 0x80000004 * 2 wraps to 8 in 32 bits and must not pass for a small crop.
    for (const Case& c : {Case{0, 4, 1916, 1084}, Case{1, 4, 1912, 1080}, Case{2, 4, 1912, 1084},
                          Case{3, 4, 1916, 1084}, Case{1, 544, 1920, 1088}, Case{1, 0x8000'0004, 1920, 1088}}) {
        const auto size = parsed<THEVCHdrSPS>(Sps{.chroma_format = c.chroma_format, .crop = c.crop}).GetCroppedSize();
        EXPECT_EQ(std::pair(size.width, size.height), std::pair(c.width, c.height)) << c.chroma_format;
    }
}

TEST(HevcHeaders, SliceSegments) {
    const ParameterSets sets = default_sets();
    THEVCHdrSlice slice;
    // With blocks of 64 the picture has 30 * 17 = 510 of them, so 509 is the last address and
    // needs 9 bits.
    ASSERT_TRUE(slice.Parse(Data(Slice{.slice_type = kB, .lsb = 7, .address = 509}), sets));
    // A dependent segment has no order count of its own and keeps the 7 of the segment before it,
    // so the same slice object has to be reused.
    ASSERT_TRUE(slice.Parse(Data(Slice{.address = 300, .dependent = true}), sets));
    EXPECT_EQ(slice.slice_segment_address, 300U);
    EXPECT_EQ(slice.slice_pic_order_cnt_lsb, 7U);
    ASSERT_TRUE(slice.Parse(Data(Slice{.lsb = 9}), sets));
    EXPECT_EQ(slice.slice_pic_order_cnt_lsb, 9U);
    slice.Parse(Data(Slice{.pps = {.id = 1}}), sets);
    EXPECT_TRUE(slice.IsInvalid());

    EXPECT_EQ(parsed<THEVCHdrSPS>(Sps{.width = 64, .height = 64}).slice_segment_address_bits, 0U);
    EXPECT_EQ(parsed<THEVCHdrSPS>(Sps{.width = 2048, .height = 1024}).slice_segment_address_bits, 9U);
}

TEST(HevcHeaders, PictureOrderCount) {
    const ParameterSets sets = default_sets();
    // Counts wrap at 16 and are measured from the last picture of temporal layer 0 that is neither
    // RADL nor TrailN. Hence 7 follows 0 and not -2, and after the CRA's 17 both 9 and 15 are
    // measured from 17: 15 is 14 above its low part 1, more than 8, so it belongs to the round
    // before. A BLA drops the high part and starts from its own 1.
    const std::pair<Slice, int32_t> pictures[] = {
        {{.type = kIdr}, 0},
        {{.type = kRadl, .lsb = 14}, -2},
        {{.lsb = 7}, 7},
        {{.lsb = 14}, 14},
        {{.type = kCra, .lsb = 1}, 17},
        {{.lsb = 9, .temporal_id = 1}, 25},
        {{.type = kTrailN, .lsb = 8}, 24},
        {{.lsb = 15}, 15},
        {{.lsb = 6}, 22},
        {{.type = kBla, .lsb = 1}, 1},
        {{.lsb = 15}, -1},
    };
    hevc_poc_state_t state;
    for (const auto& [picture, count] : pictures) {
        THEVCHdrSlice slice;
        ASSERT_TRUE(slice.Parse(Data(picture), sets));
        ComputePoc(state, slice);
        EXPECT_EQ(static_cast<int32_t>(state.pic_order_cnt), count);
    }
}

TEST(HevcProbe, WantsTheSetsInOrderAndASlice) {
    const Data changed_vps = Vps{.max_reorder = 1};
    const Data stray_slice = Slice{.pps = {.id = 1}};
    // Sets and slices that come too early are passed over, and an identical VPS may be repeated. A
    // changed VPS needs a new SPS and PPS behind it, and a changed SPS a new PPS. A slice that
    // names an unknown PPS spoils the match even if a good slice follows.
    const std::pair<std::vector<Data>, bool> cases[] = {
        {{Vps{}, Sps{}, Pps{}, Slice{}}, true},
        {{Slice{}, Sps{}, Vps{}, Sps{}, Pps{}, Vps{}, delimiter(), recovery_point(), Slice{}}, true},
        {{Vps{}, Sps{}, Pps{}, changed_vps, Sps{}, Pps{}, Slice{}}, true},
        {{Vps{}, Sps{}, Pps{}, changed_vps, Slice{}}, false},
        {{Vps{}, Sps{}, Pps{}, Sps{.crop = 4}, Slice{}}, false},
        {{Vps{}, Sps{}, Pps{}, stray_slice, Slice{}}, false},
        {{Sps{}, Vps{}, Pps{}, Slice{}}, false},
        {{Vps{}, Sps{}, Pps{}}, false},
    };
    for (const auto& [units, is_hevc] : cases) {
        const Data stream = join(units);
        EXPECT_EQ(HEVCStreamDescriptor().Probe(stream, false), is_hevc) << units.size();
        HEVCStreamDescriptor probe;
        // One probe fed growing prefixes must reach the same verdict as a new probe given the
        // whole stream at once.
        for (size_t size = 1; size <= stream.size(); ++size) probe.Probe(common::take(stream, size), false);
        EXPECT_EQ(probe.IsDetected(), is_hevc) << units.size();
    }
}

}  // namespace
}  // namespace SPL_HEVC
