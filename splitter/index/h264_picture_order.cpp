/*
 * Computes the output position of each picture from its slice header. next brings the state kept
 * from earlier pictures up to date, lets the function for the stream's order count type work out
 * both fields, and picks one result. The state only holds if no picture is left out or passed
 * twice.
 */
#include "splitter/index/h264_picture_order.h"

#include <algorithm>
#include <utility>

namespace splitter::h264 {

int32_t PictureOrder::next(const SliceHeader& slice) {
    const Sps& sps = *slice.sps;
    // A recording may begin anywhere, and then has nothing before its first picture to count from.
    if (std::exchange(is_first_, false)) prev_lsb_ = slice.pic_order_cnt_lsb;
    if (slice.is_idr) prev_msb_ = prev_lsb_ = prev_frame_num_ = frame_num_offset_ = 0;
    // frame_num has wrapped: with 4 bits, going from 15 to 0 adds 16. This must be tested before
    // prev_frame_num_ is overwritten.
    if (prev_frame_num_ > slice.frame_num) frame_num_offset_ += 1U << sps.log2_max_frame_num;
    prev_frame_num_ = slice.frame_num;

    const FieldCounts counts = sps.pic_order_cnt_type == 0   ? count_type_0(slice)
                               : sps.pic_order_cnt_type == 1 ? count_type_1(slice)
                                                             : count_type_2(slice);
    const auto top = static_cast<int32_t>(counts.top);
    const auto bottom = static_cast<int32_t>(counts.bottom);
    const int32_t count = !slice.field_pic_flag ? std::min(top, bottom) : slice.bottom_field_flag ? bottom : top;
    if (slice.resets_references) {
        prev_msb_ = prev_frame_num_ = frame_num_offset_ = 0;
        // Later pictures count from this one as if its own count were 0. A frame with top 11 and
        // bottom 10 leaves 1 here.
        prev_lsb_ = slice.bottom_field_flag ? 0 : counts.top - static_cast<uint32_t>(count);
    }
    return count;
}

PictureOrder::FieldCounts PictureOrder::count_type_0(const SliceHeader& slice) {
    const uint32_t max_lsb = 1U << slice.sps->log2_max_pic_order_cnt_lsb;
    const uint32_t lsb = slice.pic_order_cnt_lsb;
    uint32_t msb = prev_msb_;
    // The low bits have wrapped if they fall by half their range or more. With a range of 256,
    // going from 250 to 4 adds 256, and a late picture with 250 after that takes it off again.
    if (lsb < prev_lsb_ && prev_lsb_ - lsb >= max_lsb / 2) msb += max_lsb;
    if (lsb > prev_lsb_ && lsb - prev_lsb_ > max_lsb / 2) msb -= max_lsb;
    // Other pictures leave the state alone, since the next one counts from the last reference
    // picture.
    if (slice.is_reference) {
        prev_msb_ = msb;
        prev_lsb_ = lsb;
    }
    return {msb + lsb, msb + lsb + slice.delta_pic_order_cnt_bottom};
}

PictureOrder::FieldCounts PictureOrder::count_type_1(const SliceHeader& slice) const {
    const Sps& sps = *slice.sps;
    const uint32_t cycle = sps.num_ref_frames_in_pic_order_cnt_cycle;
    const auto sum_of_offsets = [&](uint32_t count) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < count; ++i) sum += sps.offset_for_ref_frame[i];
        return sum;
    };
    // An empty cycle gives 0, which also keeps the division below from running with a divisor of
    // 0.
    uint32_t abs_frame_num = cycle != 0 ? frame_num_offset_ + slice.frame_num : 0;
    if (!slice.is_reference && abs_frame_num > 0) --abs_frame_num;

    // Whole cycles plus the begun one: frame 5 with offsets 2 and 4 gives 2 * 6 + 2 = 14.
    uint32_t top =
        abs_frame_num > 0 ? abs_frame_num / cycle * sum_of_offsets(cycle) + sum_of_offsets(abs_frame_num % cycle) : 0;
    if (!slice.is_reference) top += sps.offset_for_non_ref_pic;
    if (!slice.is_idr) top += slice.delta_pic_order_cnt[0];
    return {top, top + sps.offset_for_top_to_bottom_field + slice.delta_pic_order_cnt[1]};
}

PictureOrder::FieldCounts PictureOrder::count_type_2(const SliceHeader& slice) const {
    // Reference pictures get even counts and others the odd one just below: frame 3 gives 6 or 5.
    const uint32_t count = slice.is_idr ? 0 : 2 * (frame_num_offset_ + slice.frame_num) - (slice.is_reference ? 0 : 1);
    return {count, count};
}

}  // namespace splitter::h264
