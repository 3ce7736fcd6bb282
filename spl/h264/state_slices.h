#pragma once

#include "spl/h264/slice.h"

namespace SPL_H264 {

/// Follows the slices in decoding order, to find where frames begin (ITU-T H.264 7.4.1.2.4) and the order in which
/// they are shown (8.2.1).
class H264StateSlices {
public:
    /// How the counts are taken where a stream leaves them in doubt.
    enum class Rules : uint8_t {
        /// As 8.2.1 has them, for a stream that begins with an IDR picture.
        standard,
        /// A recording may begin at any picture, and has nothing before its first to count from: unless that is an
        /// IDR picture, its own pic_order_cnt_lsb stands for that of the picture before it. An IDR picture of type 1
        /// counts from 0 whatever its delta_pic_order_cnt[0], and one whose frame_num is not 0 keeps the count before.
        recording,
    };

    explicit H264StateSlices(Rules rules = Rules::standard) : rules_(rules) {}
    void UpdateAccessUnit(const H264HdrSlice& slice);
    void Reset() { *this = H264StateSlices(rules_); }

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

    Rules rules_;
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
