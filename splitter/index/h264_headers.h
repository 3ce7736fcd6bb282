// As much of the headers of ITU-T H.264 7.3 as it takes to tell pictures apart and to put them in order.
#pragma once

#include <array>
#include <optional>

#include "common/bitstream_reader.h"

namespace splitter::h264 {

using common::BitstreamReader;

enum class NalType : uint8_t { slice = 1, partition_a = 2, idr_slice = 5, sps = 7, pps = 8, delimiter = 9 };
enum class SliceType : uint8_t { p = 0, b = 1, i = 2, sp = 3, si = 4 };

struct NalHeader {
    NalType type;
    bool is_reference;
};

struct Sps {
    bool separate_colour_plane_flag = false;
    bool has_chroma = true;
    unsigned log2_max_frame_num = 0;
    uint32_t pic_order_cnt_type = 0;
    unsigned log2_max_pic_order_cnt_lsb = 0;
    bool delta_pic_order_always_zero_flag = false;
    int32_t offset_for_non_ref_pic = 0;
    int32_t offset_for_top_to_bottom_field = 0;
    uint32_t num_ref_frames_in_pic_order_cnt_cycle = 0;
    std::array<int32_t, 255> offset_for_ref_frame{};
    bool frame_mbs_only_flag = true;
};

struct Pps {
    uint32_t seq_parameter_set_id = 0;
    bool bottom_field_pic_order_in_frame_present_flag = false;
    std::array<uint32_t, 2> num_ref_idx_default_active_minus1{};
    bool weighted_pred_flag = false;
    uint32_t weighted_bipred_idc = 0;
    bool redundant_pic_cnt_present_flag = false;
};

struct SliceHeader {
    const Sps* sps = nullptr;
    bool is_idr = false;
    bool is_reference = false;
    SliceType slice_type = SliceType::i;
    uint32_t frame_num = 0;
    bool field_pic_flag = false;
    bool bottom_field_flag = false;
    uint32_t idr_pic_id = 0;
    uint32_t pic_order_cnt_lsb = 0;
    int32_t delta_pic_order_cnt_bottom = 0;
    std::array<int32_t, 2> delta_pic_order_cnt{};
    /// It has the memory_management_control_operation 5.
    bool resets_references = false;
};

/// Each function reads from behind the NAL unit header. A unit that is illegal or cut leaves the sets as they were.
class ParameterSets {
public:
    bool parse_sps(BitstreamReader& bits);
    bool parse_pps(BitstreamReader& bits);
    /// Nothing also when the slice's parameter sets are unknown.
    std::optional<SliceHeader> parse_slice_header(BitstreamReader& bits, NalHeader nal) const;

private:
    static constexpr uint32_t kMaxSpsId = 31, kMaxPpsId = 255;

    std::array<std::optional<Sps>, kMaxSpsId + 1> sps_;
    std::array<std::optional<Pps>, kMaxPpsId + 1> pps_;
};

}  // namespace splitter::h264
