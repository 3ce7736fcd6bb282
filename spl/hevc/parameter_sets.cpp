/*
 * Parses the three parameter sets by reading their syntax elements in bitstream order, storing
 * those that have a field and stepping over the rest. Nothing marks where an element begins, so a
 * skipped part has to be consumed to its exact length or what follows is misread. Values read
 * early decide how later ones are read: the sub-layer count, the picture size and the length of
 * the order count all feed later steps. Failed checks gather in the reader, and the verdict comes
 * at the end, except that the SPS settles it before its VUI.
 */
#include "spl/hevc/parameter_sets.h"

#include <bit>

#include "spl/hevc/ref_pic_sets.h"

namespace SPL_HEVC {
namespace {

using common::Bytes;
using SPL::BitstreamReader;
using SPL_NAL::SkipExpGolombCodes;

/// max_sub_layers_minus1, and the temporal_id_nesting_flag that a single sub-layer must have.
uint32_t ReadMaxSubLayersMinus1(BitstreamReader& reader) {
    const uint32_t value = reader.ReadBits(3);
    reader.Require(value < kMaxSubLayers);
    // ReadFlag stands first in the condition so that its bit is consumed for every value. With
    // value 0 the flag must be 1, and with 2 either passes.
    return reader.Require(reader.ReadFlag() || value != 0) ? value : 0;
}

hevc_sub_layer_ordering_t ReadSubLayerOrdering(BitstreamReader& reader, uint32_t max_sub_layers_minus1) {
    hevc_sub_layer_ordering_t ordering;
    const bool for_each_sub_layer = reader.ReadFlag();
    // Each pass overwrites the one before, so the highest sub-layer's values remain. With
    // max_sub_layers_minus1 at 2, a set flag reads three triples and keeps the third; a clear flag
    // means that one triple is coded, and the loop runs once. The braces guarantee that the three
    // codes are read from left to right.
    for (uint32_t i = for_each_sub_layer ? 0 : max_sub_layers_minus1; i <= max_sub_layers_minus1; ++i)
        ordering = {reader.ReadUE(), reader.ReadUE(), reader.ReadUE()};
    return ordering;
}

// 7.3.4
void SkipScalingListData(BitstreamReader& reader) {
    struct Size {
        int matrices;
        /// The coefficients, with the DC value of the two larger sizes.
        uint32_t codes;
    };
    constexpr Size kSizes[] = {{6, 16}, {6, 64}, {6, 65}, {2, 65}};
    for (const Size& size : kSizes) {
        for (int matrix = 0; matrix < size.matrices; ++matrix) {
            const bool scaling_list_pred_mode_flag = reader.ReadFlag();
            // Without the flag the list is copied from another, and a single code says which.
            SkipExpGolombCodes(reader, scaling_list_pred_mode_flag ? size.codes : 1);
        }
    }
}

}  // namespace

bool THEVCHdrVPS::Parse(Bytes unit) {
    constexpr uint32_t kMaxLayerSets = 1024;

    BitstreamReader reader = Enter(unit, NalType::vps);
    vps_video_parameter_set_id = reader.ReadBits(4);
    // Together these three checks refuse a stream whose base layer is external or that has more
    // than one layer.
    reader.Require(reader.ReadFlag());        // vps_base_layer_internal_flag
    reader.Require(reader.ReadFlag());        // vps_base_layer_available_flag
    reader.Require(reader.ReadBits(6) == 0);  // vps_max_layers_minus1
    vps_max_sub_layers_minus1 = ReadMaxSubLayersMinus1(reader);
    reader.Require(reader.ReadBits(16) == 0xFFFF);  // vps_reserved_0xffff_16bits
    ParseProfileTierLevel(reader, vps_max_sub_layers_minus1, profile_tier_level);
    ordering = ReadSubLayerOrdering(reader, vps_max_sub_layers_minus1);
    vps_max_layer_id = reader.ReadBits(6);
    vps_num_layer_sets_minus1 = reader.ReadUE(kMaxLayerSets - 1);
    // The first layer set is not coded, so the count minus one is the number of coded sets. With 2
    // of them and a vps_max_layer_id of 3, this skips 2 * 4 = 8 bits.
    reader.SkipBits(uint64_t{vps_num_layer_sets_minus1} * (vps_max_layer_id + 1));  // layer_id_included_flag
    vps_timing_info_present_flag = reader.ReadFlag();
    if (vps_timing_info_present_flag) ParseTiming(reader);
    vps_extension_flag = reader.ReadFlag();
    return Conclude(reader);
}

void THEVCHdrVPS::ParseTiming(BitstreamReader& reader) {
    constexpr uint32_t kMaxHrdParameters = 1024;

    vps_num_units_in_tick = reader.ReadBits(32);
    vps_time_scale = reader.ReadBits(32);
    vps_poc_proportional_to_timing_flag = reader.ReadFlag();
    if (vps_poc_proportional_to_timing_flag) vps_num_ticks_poc_diff_one_minus1 = reader.ReadUE();
    vps_num_hrd_parameters = reader.ReadUE(kMaxHrdParameters);
    // One object serves the whole loop, so a structure without the common part is parsed over what
    // the ones before it left there.
    hevc_hrd_parameters_t hrd;
    for (uint32_t i = 0; i < vps_num_hrd_parameters && reader.IsOk(); ++i) {
        reader.ReadUE();  // hrd_layer_set_idx
        const bool cprms_present_flag = i == 0 || reader.ReadFlag();
        ParseHrdParameters(reader, cprms_present_flag, vps_max_sub_layers_minus1, hrd);
    }
}

bool THEVCHdrSPS::Parse(Bytes unit) {
    constexpr uint32_t kMaxLog2LsbMinus4 = 12;

    BitstreamReader reader = Enter(unit, NalType::sps);
    sps_video_parameter_set_id = reader.ReadBits(4);
    sps_max_sub_layers_minus1 = ReadMaxSubLayersMinus1(reader);
    ParseProfileTierLevel(reader, sps_max_sub_layers_minus1, profile_tier_level);
    sps_seq_parameter_set_id = reader.ReadUE(kSpsIdCount - 1);
    ParsePictureFormat(reader);
    log2_max_pic_order_cnt_lsb = reader.ReadUE(kMaxLog2LsbMinus4) + 4;
    ordering = ReadSubLayerOrdering(reader, sps_max_sub_layers_minus1);
    ParseBlockSizes(reader);
    SkipCodingTools(reader);
    const bool vui_parameters_present_flag = reader.ReadFlag();
    // Up to here a failure decides the result. Past this point an illegal value no longer counts,
    // and running out of data is the one thing that withholds acceptance.
    if (!reader.IsOk()) return Conclude(reader);
    if (vui_parameters_present_flag) vui.ParseVui(reader, sps_max_sub_layers_minus1);
    return reader.RanOut() ? Wait() : Accept();
}

void THEVCHdrSPS::ParsePictureFormat(BitstreamReader& reader) {
    constexpr uint32_t kMaxBitDepthMinus8 = 6;

    chroma_format_idc = static_cast<ChromaFormat>(reader.ReadUE(static_cast<uint32_t>(ChromaFormat::yuv444)));
    separate_colour_plane_flag = chroma_format_idc == ChromaFormat::yuv444 && reader.ReadFlag();
    pic_width_in_luma_samples = reader.ReadUE();
    pic_height_in_luma_samples = reader.ReadUE();
    // ParseBlockSizes subtracts 1 from both, which would wrap around at 0.
    reader.Require(pic_width_in_luma_samples != 0 && pic_height_in_luma_samples != 0);
    if (reader.ReadFlag()) conformance_window.Read(reader);
    bit_depth_luma_minus8 = reader.ReadUE(kMaxBitDepthMinus8);
    bit_depth_chroma_minus8 = reader.ReadUE(kMaxBitDepthMinus8);
}

// Coding blocks have 8 to 64 samples on a side and transform blocks 4 to 32 (7.4.3.2.1, A.3).
void THEVCHdrSPS::ParseBlockSizes(BitstreamReader& reader) {
    constexpr uint32_t kMaxDoublings = 3;

    log2_min_luma_coding_block_size_minus3 = reader.ReadUE(kMaxDoublings);
    // The limit shrinks as the minimum grows: a minimum of 16 samples, coded as 1, leaves at most
    // 2 doublings to reach 64.
    log2_diff_max_min_luma_coding_block_size = reader.ReadUE(kMaxDoublings - log2_min_luma_coding_block_size_minus3);
    log2_min_luma_transform_block_size_minus2 = reader.ReadUE(kMaxDoublings);
    log2_diff_max_min_luma_transform_block_size =
        reader.ReadUE(kMaxDoublings - log2_min_luma_transform_block_size_minus2);
    SkipExpGolombCodes(reader, 2);  // max_transform_hierarchy_depth_inter and _intra

    const uint32_t log2_ctb_size =
        log2_min_luma_coding_block_size_minus3 + 3 + log2_diff_max_min_luma_coding_block_size;
    // Rounds up to whole coding tree blocks. At 1920x1080 with blocks of 64 this gives 30 and 17,
    // so the last address is 509 and takes 9 bits; a picture of one block has last address 0 and
    // takes none. The 64-bit product cannot overflow, as both sizes are shifted right by at least
    // 3.
    const auto in_ctbs = [&](uint32_t samples) { return uint64_t{(samples - 1) >> log2_ctb_size} + 1; };
    const uint64_t last_address = in_ctbs(pic_width_in_luma_samples) * in_ctbs(pic_height_in_luma_samples) - 1;
    reader.Require(last_address <= UINT32_MAX);
    slice_segment_address_bits = static_cast<uint32_t>(std::bit_width(last_address));
}

void THEVCHdrSPS::SkipCodingTools(BitstreamReader& reader) const {
    const bool scaling_list_enabled_flag = reader.ReadFlag();
    if (scaling_list_enabled_flag && reader.ReadFlag()) SkipScalingListData(reader);
    reader.SkipBits(2);  // amp_enabled_flag, sample_adaptive_offset_enabled_flag
    const bool pcm_enabled_flag = reader.ReadFlag();
    if (pcm_enabled_flag) {
        reader.SkipBits(8);             // The two sample bit depths.
        SkipExpGolombCodes(reader, 2);  // The block sizes.
        reader.SkipBits(1);             // pcm_loop_filter_disabled_flag
    }
    SkipShortTermRefPicSets(reader);
    const bool long_term_ref_pics_present_flag = reader.ReadFlag();
    // Each entry has the low bits of an order count and one flag: 3 entries with 8-bit counts take
    // 27 bits. The product is made in 64 bits because the number of entries is read without a
    // limit.
    if (long_term_ref_pics_present_flag) reader.SkipBits(uint64_t{reader.ReadUE()} * (log2_max_pic_order_cnt_lsb + 1));
    reader.SkipBits(2);  // sps_temporal_mvp_enabled_flag, strong_intra_smoothing_enabled_flag
}

PictureSize THEVCHdrSPS::GetCroppedSize() const {
    // Table 6-1.
    const uint64_t sub_height = chroma_format_idc == ChromaFormat::yuv420 ? 2 : 1;
    const uint64_t sub_width = chroma_format_idc == ChromaFormat::yuv422 ? 2 : sub_height;
    const Window& window = conformance_window;
    const uint64_t columns = sub_width * (uint64_t{window.left_offset} + window.right_offset);
    const uint64_t rows = sub_height * (uint64_t{window.top_offset} + window.bottom_offset);

    const PictureSize coded{pic_width_in_luma_samples, pic_height_in_luma_samples};
    // Past this test both differences are above 0 and fit 32 bits. A 1920x1088 picture in 4:2:0
    // with a bottom_offset of 4 loses 2 * 4 = 8 rows and gives 1920x1080.
    if (columns >= coded.width || rows >= coded.height) return coded;
    return {coded.width - static_cast<uint32_t>(columns), coded.height - static_cast<uint32_t>(rows)};
}

bool THEVCHdrPPS::Parse(Bytes unit) {
    constexpr uint32_t kMaxRefIdx = 14;
    // The lower limit widens by 6 for each bit of depth above 8: -26 - 6 * 6 = -62 for 14 bits,
    // the deepest that the SPS parser accepts. The depth in use is not known here, so the widest
    // range applies.
    constexpr int32_t kMinInitQp = -62;
    constexpr int32_t kMaxInitQp = 25;
    constexpr int32_t kMaxQpOffset = 12;

    BitstreamReader reader = Enter(unit, NalType::pps);
    pps_pic_parameter_set_id = reader.ReadUE(kPpsIdCount - 1);
    pps_seq_parameter_set_id = reader.ReadUE(kSpsIdCount - 1);
    dependent_slice_segments_enabled_flag = reader.ReadFlag();
    output_flag_present_flag = reader.ReadFlag();
    num_extra_slice_header_bits = reader.ReadBits(3);
    sign_data_hiding_enabled_flag = reader.ReadFlag();
    cabac_init_present_flag = reader.ReadFlag();
    num_ref_idx_l0_default_active_minus1 = reader.ReadUE(kMaxRefIdx);
    num_ref_idx_l1_default_active_minus1 = reader.ReadUE(kMaxRefIdx);
    init_qp_minus26 = reader.ReadSE(kMinInitQp, kMaxInitQp);
    constrained_intra_pred_flag = reader.ReadFlag();
    transform_skip_enabled_flag = reader.ReadFlag();
    cu_qp_delta_enabled_flag = reader.ReadFlag();
    if (cu_qp_delta_enabled_flag) diff_cu_qp_delta_depth = reader.ReadUE();
    pps_cb_qp_offset = reader.ReadSE(-kMaxQpOffset, kMaxQpOffset);
    pps_cr_qp_offset = reader.ReadSE(-kMaxQpOffset, kMaxQpOffset);
    pps_slice_chroma_qp_offsets_present_flag = reader.ReadFlag();
    weighted_pred_flag = reader.ReadFlag();
    weighted_bipred_flag = reader.ReadFlag();
    transquant_bypass_enabled_flag = reader.ReadFlag();
    tiles_enabled_flag = reader.ReadFlag();
    entropy_coding_sync_enabled_flag = reader.ReadFlag();
    if (tiles_enabled_flag) ParseTiles(reader);
    pps_loop_filter_across_slices_enabled_flag = reader.ReadFlag();
    deblocking_filter_control_present_flag = reader.ReadFlag();
    if (deblocking_filter_control_present_flag) ParseDeblockingControl(reader);
    pps_scaling_list_data_present_flag = reader.ReadFlag();
    return Conclude(reader);
}

void THEVCHdrPPS::ParseTiles(BitstreamReader& reader) {
    // Far beyond what any level allows (A.4).
    constexpr uint32_t kMaxTilesEachWay = 1024;

    num_tile_columns_minus1 = reader.ReadUE(kMaxTilesEachWay - 1);
    num_tile_rows_minus1 = reader.ReadUE(kMaxTilesEachWay - 1);
    uniform_spacing_flag = reader.ReadFlag();
    // The last column and row take what is left and are not coded, so 4 columns and 2 rows need 3
    // + 1 = 4 codes.
    if (!uniform_spacing_flag) SkipExpGolombCodes(reader, num_tile_columns_minus1 + num_tile_rows_minus1);
    loop_filter_across_tiles_enabled_flag = reader.ReadFlag();
}

void THEVCHdrPPS::ParseDeblockingControl(BitstreamReader& reader) {
    deblocking_filter_override_enabled_flag = reader.ReadFlag();
    pps_deblocking_filter_disabled_flag = reader.ReadFlag();
    // The offsets are not coded when the filter is disabled, so reading on would take the bits of
    // the next element.
    if (pps_deblocking_filter_disabled_flag) return;
    pps_beta_offset_div2 = reader.ReadSE();
    pps_tc_offset_div2 = reader.ReadSE();
}

}  // namespace SPL_HEVC
