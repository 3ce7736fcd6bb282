// The parameter sets of ITU-T H.265 7.3.2, for streams of one layer. Their extensions are not read.
#pragma once

#include "spl/hevc/nal_unit.h"
#include "spl/hevc/vui.h"
#include "spl/nal/parameter_set_store.h"
#include "spl/nal/picture.h"

namespace SPL_HEVC {

// The parsers bound the SPS and PPS ids by these counts, and ParameterSets passes them to its
// stores. The VPS id is a 4-bit field, so it stays below 16 without a check.
constexpr uint32_t kVpsIdCount = 16;
constexpr uint32_t kSpsIdCount = 16;
constexpr uint32_t kPpsIdCount = 64;

// ReadSubLayerOrdering fills this by position, so the fields have to stay in coding order.
struct hevc_sub_layer_ordering_t {
    uint32_t max_dec_pic_buffering_minus1 = 0;
    uint32_t max_num_reorder_pics = 0;
    // 0 sets no limit. Otherwise the limit in pictures is max_num_reorder_pics plus this minus 1:
    // 2 and 3 give 4.
    uint32_t max_latency_increase_plus1 = 0;
};

struct THEVCHdrVPS : THEVCHdrNU {
    bool Parse(common::Bytes unit);
    uint32_t GetId() const { return vps_video_parameter_set_id; }

    uint32_t vps_video_parameter_set_id = 0;
    uint32_t vps_max_sub_layers_minus1 = 0;
    hevc_profile_tier_level_t profile_tier_level;
    /// Of the highest sub-layer.
    hevc_sub_layer_ordering_t ordering;
    // Its value plus one is the number of flags that each coded layer set takes up in the VPS.
    uint32_t vps_max_layer_id = 0;
    uint32_t vps_num_layer_sets_minus1 = 0;
    bool vps_timing_info_present_flag = false;
    // A clock tick lasts this many units of 1 / vps_time_scale seconds: 1001 and 60000 give about
    // 16.7 ms.
    uint32_t vps_num_units_in_tick = 0;
    uint32_t vps_time_scale = 0;
    bool vps_poc_proportional_to_timing_flag = false;
    uint32_t vps_num_ticks_poc_diff_one_minus1 = 0;
    uint32_t vps_num_hrd_parameters = 0;
    bool vps_extension_flag = false;

private:
    // Has to run after vps_max_sub_layers_minus1 is read, since the HRD parameters are parsed with
    // it.
    void ParseTiming(SPL::BitstreamReader& reader);
};

using SPL_NAL::ChromaFormat;

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

struct THEVCHdrSPS : THEVCHdrNU {
    /// An illegal value in the VUI ends the VUI, and leaves the set valid.
    bool Parse(common::Bytes unit);
    uint32_t GetId() const { return sps_seq_parameter_set_id; }
    /// The conformance window in luma samples, or the whole picture when the window leaves nothing of it.
    PictureSize GetCroppedSize() const;

    uint32_t sps_video_parameter_set_id = 0;
    uint32_t sps_max_sub_layers_minus1 = 0;
    hevc_profile_tier_level_t profile_tier_level;
    uint32_t sps_seq_parameter_set_id = 0;
    ChromaFormat chroma_format_idc = ChromaFormat::monochrome;
    // Parse can set this only for 4:4:4, as the bit is not coded for other formats.
    bool separate_colour_plane_flag = false;
    uint32_t pic_width_in_luma_samples = 0;
    uint32_t pic_height_in_luma_samples = 0;
    Window conformance_window;
    uint32_t bit_depth_luma_minus8 = 0;
    uint32_t bit_depth_chroma_minus8 = 0;
    // Held with the 4 already added, so a legal value lies between 4 and 16.
    uint32_t log2_max_pic_order_cnt_lsb = 0;
    /// Of the highest sub-layer.
    hevc_sub_layer_ordering_t ordering;
    // 0 stands for blocks of 8 samples. Adding 3 and the difference below gives the log2 of the
    // coding tree block size.
    uint32_t log2_min_luma_coding_block_size_minus3 = 0;
    uint32_t log2_diff_max_min_luma_coding_block_size = 0;
    uint32_t log2_min_luma_transform_block_size_minus2 = 0;
    uint32_t log2_diff_max_min_luma_transform_block_size = 0;
    /// Ceil(Log2(PicSizeInCtbsY)).
    uint32_t slice_segment_address_bits = 0;
    Vui vui;

private:
    void ParsePictureFormat(SPL::BitstreamReader& reader);
    void ParseBlockSizes(SPL::BitstreamReader& reader);
    // Stores nothing, but needs log2_max_pic_order_cnt_lsb to find the length of the long-term
    // entries.
    void SkipCodingTools(SPL::BitstreamReader& reader) const;
};

/// Read up to pps_scaling_list_data_present_flag.
struct THEVCHdrPPS : THEVCHdrNU {
    bool Parse(common::Bytes unit);
    uint32_t GetId() const { return pps_pic_parameter_set_id; }

    uint32_t pps_pic_parameter_set_id = 0;
    uint32_t pps_seq_parameter_set_id = 0;
    bool dependent_slice_segments_enabled_flag = false;
    bool output_flag_present_flag = false;
    uint32_t num_extra_slice_header_bits = 0;
    bool sign_data_hiding_enabled_flag = false;
    bool cabac_init_present_flag = false;
    uint32_t num_ref_idx_l0_default_active_minus1 = 0;
    uint32_t num_ref_idx_l1_default_active_minus1 = 0;
    int32_t init_qp_minus26 = 0;
    bool constrained_intra_pred_flag = false;
    bool transform_skip_enabled_flag = false;
    bool cu_qp_delta_enabled_flag = false;
    // Not coded, and so not read, when cu_qp_delta_enabled_flag is off.
    uint32_t diff_cu_qp_delta_depth = 0;
    int32_t pps_cb_qp_offset = 0;
    int32_t pps_cr_qp_offset = 0;
    bool pps_slice_chroma_qp_offsets_present_flag = false;
    bool weighted_pred_flag = false;
    bool weighted_bipred_flag = false;
    bool transquant_bypass_enabled_flag = false;
    bool tiles_enabled_flag = false;
    bool entropy_coding_sync_enabled_flag = false;
    uint32_t num_tile_columns_minus1 = 0;
    uint32_t num_tile_rows_minus1 = 0;
    bool uniform_spacing_flag = false;
    // True by default because H.265 infers 1 when the flag is not coded, which is the case without
    // tiles.
    bool loop_filter_across_tiles_enabled_flag = true;
    bool pps_loop_filter_across_slices_enabled_flag = false;
    bool deblocking_filter_control_present_flag = false;
    bool deblocking_filter_override_enabled_flag = false;
    bool pps_deblocking_filter_disabled_flag = false;
    // In steps of two: 3 means an offset of 6. Neither offset is read when the filter is disabled.
    int32_t pps_beta_offset_div2 = 0;
    int32_t pps_tc_offset_div2 = 0;
    bool pps_scaling_list_data_present_flag = false;

private:
    void ParseTiles(SPL::BitstreamReader& reader);
    void ParseDeblockingControl(SPL::BitstreamReader& reader);
};

/// The latest valid set of every id.
struct ParameterSets {
    void Import(const ParameterSets& other) {
        vps.Import(other.vps);
        sps.Import(other.sps);
        pps.Import(other.pps);
    }

    SPL_NAL::ParameterSetStore<THEVCHdrVPS, kVpsIdCount> vps;
    SPL_NAL::ParameterSetStore<THEVCHdrSPS, kSpsIdCount> sps;
    SPL_NAL::ParameterSetStore<THEVCHdrPPS, kPpsIdCount> pps;
};

}  // namespace SPL_HEVC
