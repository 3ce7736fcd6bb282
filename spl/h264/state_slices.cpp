/*
 * Decides whether a slice begins a new picture or frame, and works out the picture's order count
 * by the method that its SPS names. Slices have to come in stream order with their sps set, since
 * each is compared with the one before. The state for frame numbers and order counts changes only
 * when a new picture begins. Counts are computed in uint32_t, where overflow wraps, and become
 * signed at the end.
 */
#include "spl/h264/state_slices.h"

#include <numeric>

namespace SPL_H264 {
namespace {

/// A frame has the smaller count of its two fields.
uint32_t CountOfFrame(uint32_t top, uint32_t bottom_minus_top) {
    // With a top of 10 and a difference of -1, held as 0xFFFFFFFF, the sum wraps to 9.
    return static_cast<int32_t>(bottom_minus_top) < 0 ? top + bottom_minus_top : top;
}

}  // namespace

void H264StateSlices::UpdateAccessUnit(const H264HdrSlice& slice) {
    is_new_frame_ = false;
    is_new_picture_ = !ContinuesPicture(slice);
    if (is_new_picture_) {
        // Has to come before the next line, which overwrites the awaits_second_field_ that
        // CompletesFieldPair reads. A second field clears it, so a third one begins a new frame.
        is_new_frame_ = !CompletesFieldPair(slice);
        awaits_second_field_ = is_new_frame_ && slice.field_pic_flag;
        AdvanceFrameNumOffset(slice);
        const uint32_t type = slice.sps->pic_order_cnt_type;
        pic_order_cnt_ = static_cast<int32_t>(type == 0   ? CountByLsb(slice)
                                              : type == 1 ? CountByCycle(slice)
                                                          : CountByFrameNum(slice));
        if (slice.has_mmco5) ForgetReferences(slice);
    }
    previous_ = slice;
}

bool H264StateSlices::ContinuesPicture(const H264HdrSlice& slice) const {
    return previous_.IsValid() && !slice.follows_delimiter_or_sei &&
           (!slice.IsIdr() || (previous_.IsIdr() && slice.idr_pic_id == previous_.idr_pic_id)) &&
           slice.pic_parameter_set_id == previous_.pic_parameter_set_id && slice.frame_num == previous_.frame_num &&
           slice.field_pic_flag == previous_.field_pic_flag && slice.bottom_field_flag == previous_.bottom_field_flag &&
           (slice.nal_ref_idc == 0) == (previous_.nal_ref_idc == 0) &&
           slice.pic_order_cnt_lsb == previous_.pic_order_cnt_lsb &&
           slice.delta_pic_order_cnt_bottom == previous_.delta_pic_order_cnt_bottom &&
           slice.delta_pic_order_cnt == previous_.delta_pic_order_cnt;
}

bool H264StateSlices::CompletesFieldPair(const H264HdrSlice& slice) const {
    return awaits_second_field_ && slice.field_pic_flag && slice.bottom_field_flag != previous_.bottom_field_flag &&
           slice.frame_num == PreviousFrameNum() && (!slice.IsIdr() || previous_.IsIdr());
}

void H264StateSlices::AdvanceFrameNumOffset(const H264HdrSlice& slice) {
    if (slice.IsIdr()) {
        frame_num_offset_ = 0;
    } else if (slice.frame_num < PreviousFrameNum()) {
        // A smaller frame_num means that it has wrapped: with 4 bits, going from 15 to 0 adds 16,
        // so that the sum carries on at 16.
        frame_num_offset_ += uint32_t{16} << slice.sps->log2_max_frame_num_minus4;
    }
}

// After a memory_management_control_operation 5 the picture counts as if it had followed an IDR picture (8.2.1).
void H264StateSlices::ForgetReferences(const H264HdrSlice& slice) {
    // Relies on pic_order_cnt_ being this picture's count already, and on CountByLsb having stored
    // its msb. For a frame with a top of 20 and a bottom of 19 the count is 19, and 1 is left as
    // the previous lsb.
    const uint32_t top = slice.sps->pic_order_cnt_type == 0 ? prev_pic_order_cnt_msb_ + slice.pic_order_cnt_lsb : 0;
    prev_pic_order_cnt_msb_ = 0;
    prev_pic_order_cnt_lsb_ = slice.bottom_field_flag ? 0 : top - static_cast<uint32_t>(pic_order_cnt_);
    frame_num_offset_ = 0;
}

// 8.2.1.1
uint32_t H264StateSlices::CountByLsb(const H264HdrSlice& slice) {
    if (slice.IsIdr()) {
        prev_pic_order_cnt_msb_ = prev_pic_order_cnt_lsb_ = 0;
    } else if (rules_ == Rules::recording && !previous_.IsValid()) {
        // With no slice before it, the first lsb serves as its own predecessor. In a range of 16,
        // a first lsb of 12 then counts as 12, where a predecessor of 0 would make it -4.
        prev_pic_order_cnt_lsb_ = slice.pic_order_cnt_lsb;
    }
    const uint32_t max_lsb = uint32_t{16} << slice.sps->log2_max_pic_order_cnt_lsb_minus4;
    const uint32_t lsb = slice.pic_order_cnt_lsb;
    const uint32_t msb = SPL_NAL::PicOrderCntMsbOf(lsb, max_lsb, prev_pic_order_cnt_lsb_, prev_pic_order_cnt_msb_);
    if (slice.nal_ref_idc != 0) {
        prev_pic_order_cnt_msb_ = msb;
        prev_pic_order_cnt_lsb_ = lsb;
    }
    return CountOfFrame(msb + lsb, static_cast<uint32_t>(slice.delta_pic_order_cnt_bottom));
}

// 8.2.1.2
uint32_t H264StateSlices::CountByCycle(const H264HdrSlice& slice) const {
    const H264HdrSeqParSet& sps = *slice.sps;
    const auto sum_of_offsets = [&](uint32_t count) {
        const auto first = sps.offset_for_ref_frame.begin();
        return static_cast<uint32_t>(std::accumulate(first, first + count, int64_t{0}));
    };
    const uint32_t cycle = sps.num_ref_frames_in_pic_order_cnt_cycle;
    uint32_t abs_frame_num = cycle != 0 ? frame_num_offset_ + slice.frame_num : 0;
    if (slice.nal_ref_idc == 0 && abs_frame_num > 0) --abs_frame_num;

    const bool is_recorded_idr = rules_ == Rules::recording && slice.IsIdr();
    // pic_order_cnt_ still holds the count of the picture before, which is repeated here.
    if (is_recorded_idr && slice.frame_num != 0) return static_cast<uint32_t>(pic_order_cnt_);
    auto count = is_recorded_idr ? 0 : static_cast<uint32_t>(slice.delta_pic_order_cnt[0]);
    // Adds whole cycles and then the rest: with offsets 2 and 4 and an abs_frame_num of 5, that is
    // 2 * 6 + 2 = 14. An empty cycle leaves abs_frame_num at 0, so there is no division by zero.
    if (abs_frame_num > 0)
        count += abs_frame_num / cycle * sum_of_offsets(cycle) + sum_of_offsets(abs_frame_num % cycle);
    if (slice.nal_ref_idc == 0) count += static_cast<uint32_t>(sps.offset_for_non_ref_pic);

    const auto top_to_bottom = static_cast<uint32_t>(sps.offset_for_top_to_bottom_field);
    if (slice.field_pic_flag) return slice.bottom_field_flag ? count + top_to_bottom : count;
    return CountOfFrame(count, top_to_bottom + static_cast<uint32_t>(slice.delta_pic_order_cnt[1]));
}

// 8.2.1.3
uint32_t H264StateSlices::CountByFrameNum(const H264HdrSlice& slice) const {
    if (slice.IsIdr()) return 0;
    // With an offset of 16, frame_num 3 gives 38 for a reference picture, and 37 for any other.
    return 2 * (frame_num_offset_ + slice.frame_num) - (slice.nal_ref_idc == 0 ? 1 : 0);
}

}  // namespace SPL_H264
