/*
 * Tests the H.264 header parsers, the recogniser of access units, the stream probe and the
 * counting of picture order. Writer structs produce legal units by default, and a test overrides
 * the one field it is about. Slices can be read only with their parameter sets, so the helpers
 * parse the SPS and PPS first and pass them along. Several tests check a value that lies behind
 * the syntax in question, since a field read with the wrong length would shift it.
 */
#include <gtest/gtest.h>

#include "spl/h264/parser.h"
#include "spl/h264/state_slices.h"
#include "tests/support/h264_writer.h"

namespace {

using namespace SPL_H264;
using namespace test;
using namespace test::h264;

// Returns the header even if parsing failed, so that the caller can ask whether the unit was
// invalid or just too short.
template <typename Header>
Header parse(const Data& unit) {
    Header header;
    header.Parse(unit);
    return header;
}

ParameterSets sets_of(const Sps& sps, const Pps& pps = {}) {
    ParameterSets sets;
    // The SPS goes first, and the PPS is not tried if it fails.
    EXPECT_TRUE(sets.sps.Parse(sps.data()) && sets.pps.Parse(pps.data()));
    return sets;
}

// Writes picture order type 1: -1 for a picture that is not a reference, 1 from top to bottom
// field, then length offsets of 4, 2, 2 and so on. The length is captured by value because the
// lambda outlives this call.
Fields cycle_of(uint32_t length) {
    return [length](BitWriter& out) {
        out.ue(1).flag(true).se(-1).se(1).ue(length);
        for (uint32_t i = 0; i < length; ++i) out.se(i == 0 ? 4 : 2);
    };
}

TEST(H264Headers, SpsValuesOutOfRangeAreRefused) {
    for (const Sps& sps : {Sps{.id = 32}, Sps{.constraints = 1}, Sps{.profile = 100, .chroma_format = 4},
                           Sps{.profile = 110, .bit_depth_minus8 = 5}, Sps{.profile = 122, .scaling_delta = -129},
                           Sps{.log2_max_frame_num_minus4 = 13}, Sps{.order = cycle_of(256)},
                           Sps{.order = [](BitWriter& out) { out.ue(0).ue(13); }}, Sps{.width_in_mbs = 1 << 28}})
        EXPECT_TRUE(parse<H264HdrSeqParSet>(sps.data()).IsInvalid());

    // The largest legal values, one below the 13 and 256 refused above. Index 254 is the last
    // offset of the cycle.
    const auto sps = parse<H264HdrSeqParSet>(Sps{.log2_max_frame_num_minus4 = 12, .order = cycle_of(255)}.data());
    EXPECT_TRUE(sps.IsValid());
    EXPECT_EQ(sps.log2_max_frame_num_minus4, 12U);
    EXPECT_EQ(sps.offset_for_ref_frame[254], 2);
}

TEST(H264Headers, ACutSetIsNotCompletedByTheNextStartCode) {
    const Data whole = subset_sps();
    EXPECT_EQ(parse<H264HdrSubSetSeqParSet>(whole).num_views_minus1, 1U);
    // The cuts run from the bare start code to two bytes short of the whole. The bytes appended
    // are a following start code or its beginnings, which must not be read as the missing part of
    // the set.
    for (auto end = whole.begin() + 4; end < whole.end() - 1; ++end)
        for (const Data& next : {Data{}, Data{0, 0}, Data{0, 0, 1}, Data{0, 0, 1, 0xFF}, Data{0, 0, 0, 1}})
            EXPECT_TRUE(parse<H264HdrSubSetSeqParSet>(join({{whole.begin(), end}, next})).NeedMoreData());
}

TEST(H264Headers, AnSpsWhoseVuiEndsEarlyKeepsTheGroupsOfFieldsThatItHolds) {
    // The groups end 9 (aspect ratio), 10, 11, 12, 78 (timing), 79, 80, 81 and 82 bits into the VUI.
    for (size_t vui_bits = 0; vui_bits < 82; ++vui_bits) {
        // Without a following unit the SPS may still grow, so the parser waits. Once a start code
        // follows, the unit is known to be complete and is accepted with the groups that fit. At
        // 77 bits the timing group lacks its last bit, so neither its flag nor its time scale may
        // be set.
        SCOPED_TRACE(vui_bits);
        const Data unit = Sps{.aspect_ratio_idc = 14, .vui_bits = vui_bits}.data();
        EXPECT_TRUE(parse<H264HdrSeqParSet>(unit).NeedMoreData());
        const auto sps = parse<H264HdrSeqParSet>(join({unit, start_code(0x68)}));
        ASSERT_TRUE(sps.IsValid());
        EXPECT_EQ(sps.pic_width_in_mbs_minus1, 19U);
        EXPECT_EQ(sps.vui.aspect_ratio_idc, vui_bits >= 9 ? 14U : 0U);
        EXPECT_EQ(std::tuple(sps.vui.timing_info_present_flag, sps.vui.time_scale),
                  vui_bits >= 78 ? std::tuple(true, 50U) : std::tuple(false, 0U));
    }
}

TEST(H264Headers, PpsIsReadPastEverySliceGroupMap) {
    // The map's type decides how much follows it. The first number is the group count less one: 2
    // means three groups, hence three run lengths for type 0. In the last map, 10 units with four
    // groups take 2 bits each, 20 in total. The QP lies behind the map, so a miscount would spoil
    // it.
    for (const Fields& map : std::vector<Fields>{[](BitWriter& out) { out.ue(2).ue(0).ue(5).ue(6).ue(7); },
                                                 [](BitWriter& out) { out.ue(2).ue(1); },
                                                 [](BitWriter& out) { out.ue(1).ue(2).ue(5).ue(6); },
                                                 [](BitWriter& out) { out.ue(1).ue(4).flag(false).ue(6); },
                                                 [](BitWriter& out) { out.ue(3).ue(6).ue(9).bits(20, 0); }})
        EXPECT_EQ(parse<H264HdrPictParSet>(Pps{.slice_groups = map}.data()).pic_init_qp_minus26, -3);

    // These lie just beyond the limits of 255, 31 and eight slice groups, or claim 2^20 + 1 map
    // units.
    for (const Pps& pps : {Pps{.id = 256}, Pps{.sps_id = 32}, Pps{.slice_groups = [](BitWriter& out) { out.ue(8); }},
                           Pps{.slice_groups = [](BitWriter& out) { out.ue(1).ue(6).ue(1 << 20); }}})
        EXPECT_TRUE(parse<H264HdrPictParSet>(pps.data()).IsInvalid());
}

TEST(H264Headers, SliceHeaderIsReadToItsEnd) {
    // Without chroma samples, or with separate colour planes, there is no chroma denominator and
    // no chroma flag, so 9 and -9 are the luma weight and offset of the single entry.
    const Fields luma_weights = [](BitWriter& out) { out.bits(2, 0).ue(5).flag(true).se(9).se(-9).flag(false); };
    // The override bit is 0, so the list lengths come from the PPS. Three pairs of flags are
    // written for both lists together; the second pair announces four chroma numbers.
    const Fields both_lists = [](BitWriter& out) {
        out.bits(4, 0).ue(5).ue(5).bits(2, 0).bits(2, 1).se(1).se(2).se(3).se(4).bits(2, 0).flag(false);
    };
    // Codes 4 and 5 take one view index each, and 3 ends the list.
    const Fields view_codes = [](BitWriter& out) { out.bits(2, 1).ue(4).ue(3).ue(5).ue(3).ue(3).flag(false); };
    // Operation 3 has two operands, 5 has none, and 0 ends the list.
    const Fields marking = [](BitWriter& out) { out.bits(3, 1).ue(3).ue(0).ue(0).ue(5).ue(0); };
    const struct {
        const char* name;
        Sps sps;
        Pps pps;
        Slice slice;
    } cases[] = {
        {"monochrome", {.profile = 100, .chroma_format = 0}, {.weighted = true}, {.references = luma_weights}},
        {"planes",
         {.profile = 244, .chroma_format = 3},
         {.weighted = true},
         {.colour_plane = true, .references = luma_weights}},
        {"default list lengths", {}, {.weighted = true}, {.type = kB, .references = both_lists}},
        {"inter-view references", {}, {}, {.dependent = true, .references = view_codes}},
        {"dependent IDR", {}, {}, {.idr = true, .dependent = true}},
        {"marking", {}, {}, {.references = marking}},
    };
    for (const auto& [name, sps, pps, written] : cases) {
        H264HdrSlice slice;
        EXPECT_TRUE(slice.Parse(written.data(), sets_of(sps, pps))) << name;
        // The QP delta is written behind the parts under test, so it comes out right only if they
        // were read with the right length.
        EXPECT_EQ(slice.slice_qp_delta, Slice::kQpDelta) << name;
    }

    // Either the slice names a PPS that is not in the sets, or it overrides the list length with
    // 33 entries, one more than the limit.
    for (const Slice& written :
         {Slice{.pps_id = 1}, Slice{.references = [](BitWriter& out) { out.flag(true).ue(32); }}}) {
        H264HdrSlice slice;
        slice.Parse(written.data(), sets_of({}));
        EXPECT_TRUE(slice.IsInvalid());
    }
}

TEST(H264Headers, SeiMessagesCountUpToTheFirstUnknownType) {
    const auto sps = parse<H264HdrSeqParSet>(Sps{.vcl_hrd = true}.data());
    // The delays can be read only with the field lengths of the SPS's HRD, so the SPS is passed to
    // Parse. Type 45 stops the reading, and the recovery point behind it goes unseen.
    const Data unit = sei({message(0, {0x81, 2, 0x40}), message(5, Data(30, 0)), message(1, {7, 9}), message(39, {1}),
                           message(45, {1}), recovery_point()});
    H264HdrSEI header;
    ASSERT_TRUE(header.Parse(unit, &sps));
    EXPECT_EQ(header.buffering_period.value().vcl[0].initial_cpb_removal_delay, 2U);
    EXPECT_EQ(header.pic_timing.value().cpb_removal_delay, 7U);
    EXPECT_TRUE(header.HasPayloadType(5) && header.HasPayloadType(39));
    EXPECT_FALSE(header.umid || header.recovery_point);

    // 20 bytes end inside the 30 byte payload of type 5. The header object is reused, so its
    // earlier success must not remain.
    header.Parse(common::take(unit, 20), &sps);
    EXPECT_TRUE(header.NeedMoreData());
}

TEST(H264Parser, ASubsetSpsDoesNotReplaceTheSpsWithItsId) {
    H264ParserConsumer recogniser;
    const auto recognise = [&](const Data& unit) { return recogniser.OnNalUnit(0, common::drop(unit, 4)); };
    EXPECT_FALSE(recognise(idr_slice()));
    // The bottom field flag is present only if the SPS allows fields. Reading it after the subset
    // SPS shows that the first SPS still serves ordinary slices.
    for (const Data& set : {Sps{.frames_only = false}.data(), subset_sps(), Pps{}.data()}) ASSERT_TRUE(recognise(set));
    EXPECT_TRUE(recognise(Slice{.structure = kBottom}.data())->GetHeader<H264HdrSlice>().bottom_field_flag);
    EXPECT_EQ(recognise(dependent_slice(3))->GetHeader<H264HdrSlice>().pic_order_cnt_lsb, 6U);

    // The new SPS allows frames only, so a slice has no field flags now. The stored PPS must work
    // with it without being sent again.
    ASSERT_TRUE(recognise(Sps{}.data()));
    EXPECT_EQ(recognise(p_slice(3))->GetHeader<H264HdrSlice>().pic_order_cnt_lsb, 6U);
}

TEST(H264Probe, KeepsTheHeadersOfTheFirstSequenceThatHolds) {
    const Data false_start = join({Sps{.id = 1}.data(), Pps{}.data(), start_code(0xB3), filler(9)});
    const Data headers = join({sei({message(38, {1})}), Sps{}.data(), Pps{}.data(), Pps{.id = 1}.data()});
    const Data stream = join({false_start, p_slice(1), headers, sei({recovery_point()}), idr_slice()});
    H264StreamDescriptor probe;
    size_t size = 0;
    while (size < stream.size() && !probe.Probe(common::take(stream, size), /*strict=*/true)) ++size;
    EXPECT_TRUE(probe.IsDetected() && probe.slice.IsIdr() && probe.sei.recovery_point);
    EXPECT_TRUE(std::ranges::equal(probe.GetHeaderBytes(), headers));

    // The unit of type 12 stands in for a slice. It satisfies the loose probe but not the strict
    // one; the headers alone satisfy neither.
    const Data no_slice = join({headers, nal_unit({12}, {0xFF, 0x80})});
    EXPECT_FALSE(H264StreamDescriptor().Probe(headers, /*strict=*/false));
    EXPECT_FALSE(H264StreamDescriptor().Probe(no_slice, /*strict=*/true));
    EXPECT_TRUE(H264StreamDescriptor().Probe(no_slice, /*strict=*/false));
}

std::vector<int32_t> order_counts(const Sps& sps, const std::vector<Slice>& slices) {
    const ParameterSets sets = sets_of(sps);
    H264StateSlices state;
    std::vector<int32_t> counts;
    for (const Slice& written : slices) {
        H264HdrSlice slice;
        EXPECT_TRUE(slice.Parse(written.data(), sets));
        state.UpdateAccessUnit(slice);
        counts.push_back(state.GetPicOrderCnt());
    }
    return counts;
}

TEST(H264PictureOrder, FollowsItsCountersWhenTheyWrap) {
    // The count wraps at 16, and a fall of 8 or more counts as a wrap: 14 to 2 gives 18. The 15 is
    // nearer as 15 than as 31, and as it is no reference, 9 is measured from 18 and gives 25.
    EXPECT_EQ(order_counts({}, {{.order_lsb = 7},
                                {.order_lsb = 14},
                                {.order_lsb = 2},
                                {.order_lsb = 15, .reference = false},
                                {.order_lsb = 9},
                                {.type = kI, .idr = true}}),
              (std::vector{7, 14, 18, 15, 25, 0}));

    const auto frame = [](uint32_t number, bool reference = true) {
        return Slice{.frame_num = number, .order_lsb = {}, .reference = reference};
    };
    const std::vector frames = {frame(1), frame(2), frame(3, false), frame(15), frame(0, false), frame(0)};
    // A cycle adds 4 + 2 = 6. Frame 15 is 7 cycles and one offset, 7 * 6 + 4 = 46. The next number
    // wraps to 0 and means 16; not being a reference, it takes the place of 15 less 1, so 45.
    EXPECT_EQ(order_counts({.order = cycle_of(2)}, frames), (std::vector{4, 6, 5, 46, 45, 48}));
    EXPECT_EQ(order_counts({.order = [](BitWriter& out) { out.ue(2); }}, frames), (std::vector{2, 4, 5, 30, 31, 32}));
}

TEST(H264PictureOrder, StartsAgainAfterAllReferencesAreForgotten) {
    const Fields forget_all = [](BitWriter& out) { out.bits(2, 0).flag(true).ue(5).ue(0); };
    // Without the reset, the fall from 10 to 2 would count as a wrap and give 18. In the second
    // sequence, frame number 1 after 2 would likewise mean 17 and give 34.
    EXPECT_EQ(order_counts({}, {{.order_lsb = 6}, {.order_lsb = 10, .references = forget_all}, {.order_lsb = 2}}),
              (std::vector{6, 10, 2}));
    EXPECT_EQ(order_counts({.order = [](BitWriter& out) { out.ue(2); }},
                           {{.frame_num = 1, .order_lsb = {}},
                            {.frame_num = 2, .order_lsb = {}, .references = forget_all},
                            {.frame_num = 1, .order_lsb = {}}}),
              (std::vector{2, 4, 2}));
}

}  // namespace
