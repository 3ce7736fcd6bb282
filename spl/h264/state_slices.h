#pragma once

#include "spl/h264/slice.h"

namespace SPL_H264 {

/// Follows the slices in decoding order, to find where frames begin (ITU-T H.264 7.4.1.2.4) and the order in which
/// they are shown (8.2.1).
class H264StateSlices {
public:
    void UpdateAccessUnit(const H264HdrSlice& slice);
    void Reset() { *this = {}; }

    /// The last slice began a frame, or a field that does not complete a pair.
    bool IsNewPicture() const { return is_new_frame_; }
    /// The last slice began a frame or a field, of whichever pair.
    bool StartsFrameOrField() const { return is_new_picture_; }
    /// Of the frame or field that the last slice belongs to.
    int32_t GetPicOrderCnt() const { return pic_order_cnt_; }

private:
    bool ContinuesPicture(const H264HdrSlice& slice) const;
    bool CompletesFieldPair(const H264HdrSlice& slice) const;

    // The counts are unsigned, so that those of a damaged stream wrap around.
    uint32_t CountByLsb(const H264HdrSlice& slice);
    uint32_t CountByCycle(const H264HdrSlice& slice) const;
    uint32_t CountByFrameNum(const H264HdrSlice& slice) const;
    void AdvanceFrameNumOffset(const H264HdrSlice& slice);
    void ForgetReferences(const H264HdrSlice& slice);
    /// Of the picture before, which counts as 0 once it has memory_management_control_operation 5 (8.2.1).
    uint32_t PreviousFrameNum() const { return previous_.has_mmco5 ? 0 : previous_.frame_num; }

    H264HdrSlice previous_;
    bool is_new_frame_ = true;
    bool is_new_picture_ = true;
    bool awaits_second_field_ = false;
    int32_t pic_order_cnt_ = 0;
    uint32_t prev_pic_order_cnt_msb_ = 0;
    uint32_t prev_pic_order_cnt_lsb_ = 0;
    uint32_t frame_num_offset_ = 0;
};

}  // namespace SPL_H264
