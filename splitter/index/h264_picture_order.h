#pragma once

#include "splitter/index/h264_headers.h"

namespace splitter::h264 {

/// The picture order count of ITU-T H.264 8.2.1. Its sums wrap around at 32 bits, which only illegal streams reach.
class PictureOrder {
public:
    /// Takes the first slice of each picture, in decoding order.
    int32_t next(const SliceHeader& slice);

private:
    /// Of a field picture only the count of that field means anything.
    struct FieldCounts {
        uint32_t top;
        uint32_t bottom;
    };

    FieldCounts count_type_0(const SliceHeader& slice);
    FieldCounts count_type_1(const SliceHeader& slice) const;
    FieldCounts count_type_2(const SliceHeader& slice) const;

    bool is_first_ = true;
    uint32_t prev_msb_ = 0;
    uint32_t prev_lsb_ = 0;
    uint32_t prev_frame_num_ = 0;
    uint32_t frame_num_offset_ = 0;
};

}  // namespace splitter::h264
