#pragma once

#include "spl/hevc/parameter_sets.h"

namespace SPL_HEVC {

enum class SliceType : uint32_t { b = 0, p = 1, i = 2 };

/// A slice segment header (ITU-T H.265 7.3.6.1) up to its picture order count. One that is parsed in place keeps the
/// values of the segment before it where it is a dependent segment, as the standard infers them.
struct THEVCHdrSlice : THEVCHdrNU {
    /// A slice whose parameter sets are not known is invalid.
    bool Parse(common::Bytes unit, const ParameterSets& sets);
    bool IsIdr() const { return nal_unit_type == NalType::idr_w_radl || nal_unit_type == NalType::idr_n_lp; }

    bool first_slice_segment_in_pic_flag = false;
    bool no_output_of_prior_pics_flag = false;
    uint32_t slice_pic_parameter_set_id = 0;
    bool dependent_slice_segment_flag = false;
    uint32_t slice_segment_address = 0;
    SliceType slice_type = SliceType::i;
    bool pic_output_flag = true;
    uint32_t colour_plane_id = 0;
    uint32_t slice_pic_order_cnt_lsb = 0;
    /// From the sequence parameter set.
    uint32_t log2_max_pic_order_cnt_lsb = 0;

private:
    void ParseIndependentFields(SPL::BitstreamReader& reader, const THEVCHdrSPS& sps, const THEVCHdrPPS& pps);
};

/// Counts are kept modulo 2^32.
struct hevc_poc_state_t {
    /// PicOrderCntVal of the last picture.
    uint32_t pic_order_cnt = 0;
    /// That of prevTid0Pic.
    uint32_t previous = 0;
};

/// The decoding process for picture order count (8.3.1), for a picture's first slice segment.
void ComputePoc(hevc_poc_state_t& state, const THEVCHdrSlice& slice);

}  // namespace SPL_HEVC
