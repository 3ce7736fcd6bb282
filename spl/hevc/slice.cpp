/*
 * Parses the start of a slice segment header and derives the picture order count from it. Parse
 * follows the slice's id to a picture parameter set and from there to a sequence parameter set,
 * which give the widths and the presence of later fields. ComputePoc then extends the few coded
 * low bits to a full count, using the state left by earlier pictures, so pictures must be passed
 * in decoding order.
 */
#include "spl/hevc/slice.h"

namespace SPL_HEVC {
namespace {

using SPL::BitstreamReader;

// There is no upper bound, so this holds only for slice segment types, which Parse requires; a
// parameter set's type would pass as well.
constexpr bool IsIrap(NalType type) {
    return type >= NalType::bla_w_lp;
}

/// Whether the picture is prevTid0Pic for those that follow.
bool IsOrderCountAnchor(const THEVCHdrSlice& slice) {
    const NalType type = slice.nal_unit_type;
    const bool is_leading = type >= NalType::radl_n && type <= NalType::rasl_r;
    // Below the IRAP range even types are the non-reference ones: TRAIL_N is 0 and TRAIL_R is 1.
    // IDR_N_LP is 20, also even, hence the exclusion.
    const bool is_sub_layer_non_reference = !IsIrap(type) && static_cast<uint8_t>(type) % 2 == 0;
    return slice.nuh_temporal_id_plus1 == 1 && !is_leading && !is_sub_layer_non_reference;
}

}  // namespace

bool THEVCHdrSlice::Parse(common::Bytes unit, const ParameterSets& sets) {
    BitstreamReader reader = Enter(unit);
    reader.Require(IsSliceSegment(nal_unit_type));
    first_slice_segment_in_pic_flag = reader.ReadFlag();
    no_output_of_prior_pics_flag = IsIrap(nal_unit_type) && reader.ReadFlag();
    slice_pic_parameter_set_id = reader.ReadUE();
    if (!reader.IsOk()) return Conclude(reader);
    const THEVCHdrPPS* pps = sets.pps.Find(slice_pic_parameter_set_id);
    const THEVCHdrSPS* sps = pps ? sets.sps.Find(pps->pps_seq_parameter_set_id) : nullptr;
    if (!sps) return Refuse();

    const bool is_first = first_slice_segment_in_pic_flag;
    dependent_slice_segment_flag = !is_first && pps->dependent_slice_segments_enabled_flag && reader.ReadFlag();
    slice_segment_address = is_first ? 0 : reader.ReadBits(sps->slice_segment_address_bits);
    // A dependent segment relies on the fields of the previous parse, so Parse must not reset the
    // object.
    if (!dependent_slice_segment_flag) ParseIndependentFields(reader, *sps, *pps);
    return Conclude(reader);
}

void THEVCHdrSlice::ParseIndependentFields(BitstreamReader& reader, const THEVCHdrSPS& sps, const THEVCHdrPPS& pps) {
    reader.ReadBits(pps.num_extra_slice_header_bits);  // slice_reserved_flag
    slice_type = static_cast<SliceType>(reader.ReadUE());
    pic_output_flag = !pps.output_flag_present_flag || reader.ReadFlag();
    colour_plane_id = sps.separate_colour_plane_flag ? reader.ReadBits(2) : 0;
    log2_max_pic_order_cnt_lsb = sps.log2_max_pic_order_cnt_lsb;
    slice_pic_order_cnt_lsb = IsIdr() ? 0 : reader.ReadBits(log2_max_pic_order_cnt_lsb);
}

void ComputePoc(hevc_poc_state_t& state, const THEVCHdrSlice& slice) {
    const uint32_t max_lsb = 1U << slice.log2_max_pic_order_cnt_lsb;
    const uint32_t lsb = slice.slice_pic_order_cnt_lsb;
    // With max_lsb 16, a previous count of 30 splits into 14 and 16; an lsb of 2 has then wrapped,
    // giving 32 + 2 = 34. The split also works for negative counts, since 2^32 is a multiple of
    // max_lsb: -2 gives 14 and -16.
    const uint32_t previous_lsb = state.previous % max_lsb;
    const bool starts_over = IsIrap(slice.nal_unit_type) && slice.nal_unit_type < NalType::cra;
    const uint32_t msb =
        starts_over ? 0 : SPL_NAL::PicOrderCntMsbOf(lsb, max_lsb, previous_lsb, state.previous - previous_lsb);
    state.pic_order_cnt = msb + lsb;
    if (slice.IsIdr() || IsOrderCountAnchor(slice)) state.previous = state.pic_order_cnt;
}

}  // namespace SPL_HEVC
