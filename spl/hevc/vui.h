// Video usability information and the hypothetical reference decoder: ITU-T H.265 E.2.
#pragma once

#include <algorithm>
#include <array>

#include "spl/hevc/profile_tier_level.h"
#include "spl/nal/vui.h"

namespace SPL_HEVC {

constexpr uint32_t kMaxCpbCount = 32;

/// One coded picture buffer of sub_layer_hrd_parameters.
struct hevc_sub_layer_hrd_t {
    uint32_t bit_rate_value_minus1 = 0;
    uint32_t cpb_size_value_minus1 = 0;
    uint32_t cpb_size_du_value_minus1 = 0;
    uint32_t bit_rate_du_value_minus1 = 0;
    bool cbr_flag = false;
};

struct hevc_hrd_parameters_t {
    static constexpr uint32_t kDefaultLengthMinus1 = 23;

    struct SubLayer {
        /// Further buffers than the standard allows are not read.
        uint32_t GetCpbCount() const { return std::min(cpb_cnt_minus1, kMaxCpbCount - 1) + 1; }

        bool fixed_pic_rate_general_flag = false;
        bool fixed_pic_rate_within_cvs_flag = false;
        bool low_delay_hrd_flag = false;
        uint32_t elemental_duration_in_tc_minus1 = 0;
        uint32_t cpb_cnt_minus1 = 0;
        std::array<hevc_sub_layer_hrd_t, kMaxCpbCount> nal{};
        std::array<hevc_sub_layer_hrd_t, kMaxCpbCount> vcl{};
    };

    /// CpbDpbDelaysPresentFlag.
    bool HasDelays() const { return nal_hrd_parameters_present_flag || vcl_hrd_parameters_present_flag; }

    bool nal_hrd_parameters_present_flag = false;
    bool vcl_hrd_parameters_present_flag = false;
    bool sub_pic_hrd_params_present_flag = false;
    bool sub_pic_cpb_params_in_pic_timing_sei_flag = false;
    uint32_t tick_divisor_minus2 = 0;
    uint32_t du_cpb_removal_delay_increment_length_minus1 = 0;
    uint32_t dpb_output_delay_du_length_minus1 = 0;
    uint32_t bit_rate_scale = 0;
    uint32_t cpb_size_scale = 0;
    uint32_t cpb_size_du_scale = 0;
    uint32_t initial_cpb_removal_delay_length_minus1 = kDefaultLengthMinus1;
    uint32_t au_cpb_removal_delay_length_minus1 = kDefaultLengthMinus1;
    uint32_t dpb_output_delay_length_minus1 = kDefaultLengthMinus1;
    std::array<SubLayer, kMaxSubLayers> sub_layers{};
};

/// Without `common_inf_present` the record's common fields stay as they are, and decide what is read.
void ParseHrdParameters(SPL::BitstreamReader& reader, bool common_inf_present, uint32_t max_sub_layers_minus1,
                        hevc_hrd_parameters_t& hrd);

/// What is cut off the edges of a picture, in units of chroma samples.
struct Window {
    void Read(SPL::BitstreamReader& reader);

    uint32_t left_offset = 0;
    uint32_t right_offset = 0;
    uint32_t top_offset = 0;
    uint32_t bottom_offset = 0;
};

struct Vui : SPL_NAL::VuiHead {
    static constexpr uint32_t kMaxLog2MvLength = 15;

    /// Stops at the first illegal value. The fields after it keep their defaults.
    void ParseVui(SPL::BitstreamReader& reader, uint32_t max_sub_layers_minus1);
    /// In frames a second, of which each is two pictures in a sequence of fields; 0 when it is not stated.
    double GetFrameRate() const;

    bool neutral_chroma_indication_flag = false;
    bool field_seq_flag = false;
    bool frame_field_info_present_flag = false;
    Window default_display_window;

    /// Both are 0 unless there is timing information, and it is legal.
    uint32_t vui_num_units_in_tick = 0;
    uint32_t vui_time_scale = 0;
    bool vui_poc_proportional_to_timing_flag = false;
    uint32_t vui_num_ticks_poc_diff_one_minus1 = 0;
    hevc_hrd_parameters_t hrd;

    bool bitstream_restriction_flag = false;
    bool tiles_fixed_structure_flag = false;
    bool motion_vectors_over_pic_boundaries_flag = false;
    bool restricted_ref_pic_lists_flag = false;
    uint32_t min_spatial_segmentation_idc = 0;
    uint32_t max_bytes_per_pic_denom = 0;
    uint32_t max_bits_per_min_cu_denom = 0;
    uint32_t log2_max_mv_length_horizontal = kMaxLog2MvLength;
    uint32_t log2_max_mv_length_vertical = kMaxLog2MvLength;

private:
    void ReadTiming(SPL::BitstreamReader& reader, uint32_t max_sub_layers_minus1);
    void ReadBitstreamRestriction(SPL::BitstreamReader& reader);
};

}  // namespace SPL_HEVC
