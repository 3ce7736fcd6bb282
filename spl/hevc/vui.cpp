/*
 * Reads the video usability information of a sequence parameter set, including the timing and the
 * HRD parameters nested in it. Nearly every field's presence hangs on flags read before it, so the
 * order of the reads is the syntax itself. Vui::ParseVui drives the reading, and ReadTiming hands
 * the HRD part to ParseHrdParameters, which reads the common fields first because they decide what
 * each sub-layer holds. The HRD lengths and flags kept here later determine how SEI messages are
 * read.
 */
#include "spl/hevc/vui.h"

#include <span>

namespace SPL_HEVC {
namespace {

using SPL::BitstreamReader;

void ParseCommonHrdParameters(BitstreamReader& reader, hevc_hrd_parameters_t& hrd) {
    hrd.nal_hrd_parameters_present_flag = reader.ReadFlag();
    hrd.vcl_hrd_parameters_present_flag = reader.ReadFlag();
    // With neither kind of HRD present no further common field is coded, and the three delay
    // lengths keep their default of 23.
    if (!hrd.HasDelays()) return;
    hrd.sub_pic_hrd_params_present_flag = reader.ReadFlag();
    if (hrd.sub_pic_hrd_params_present_flag) {
        hrd.tick_divisor_minus2 = reader.ReadBits(8);
        hrd.du_cpb_removal_delay_increment_length_minus1 = reader.ReadBits(5);
        hrd.sub_pic_cpb_params_in_pic_timing_sei_flag = reader.ReadFlag();
        hrd.dpb_output_delay_du_length_minus1 = reader.ReadBits(5);
    }
    hrd.bit_rate_scale = reader.ReadBits(4);
    hrd.cpb_size_scale = reader.ReadBits(4);
    if (hrd.sub_pic_hrd_params_present_flag) hrd.cpb_size_du_scale = reader.ReadBits(4);
    // Five bits hold 0 to 31, so the delay fields that these lengths describe are 1 to 32 bits
    // wide.
    hrd.initial_cpb_removal_delay_length_minus1 = reader.ReadBits(5);
    hrd.au_cpb_removal_delay_length_minus1 = reader.ReadBits(5);
    hrd.dpb_output_delay_length_minus1 = reader.ReadBits(5);
}

void ParseSubLayerHrdParameters(BitstreamReader& reader, bool sub_pic_hrd_params_present,
                                std::span<hevc_sub_layer_hrd_t> buffers) {
    for (hevc_sub_layer_hrd_t& buffer : buffers) {
        buffer.bit_rate_value_minus1 = reader.ReadUE();
        buffer.cpb_size_value_minus1 = reader.ReadUE();
        if (sub_pic_hrd_params_present) {
            buffer.cpb_size_du_value_minus1 = reader.ReadUE();
            buffer.bit_rate_du_value_minus1 = reader.ReadUE();
        }
        buffer.cbr_flag = reader.ReadFlag();
    }
}

}  // namespace

void ParseHrdParameters(BitstreamReader& reader, bool common_inf_present, uint32_t max_sub_layers_minus1,
                        hevc_hrd_parameters_t& hrd) {
    if (common_inf_present) ParseCommonHrdParameters(reader, hrd);
    // The span's first() requires max_sub_layers_minus1 + 1 to be no more than kMaxSubLayers; the
    // caller has to see to that.
    for (auto& layer : std::span(hrd.sub_layers).first(max_sub_layers_minus1 + 1)) {
        layer.fixed_pic_rate_general_flag = reader.ReadFlag();
        // A short circuit here means that the bit is not in the stream and its value is inferred.
        // If the general flag is 1, this flag is true without a read, a duration follows, low
        // delay is false without a read, and the buffer count is coded. If both flags are 0, the
        // low delay bit is read, and a 1 there means a single buffer with no count coded.
        layer.fixed_pic_rate_within_cvs_flag = layer.fixed_pic_rate_general_flag || reader.ReadFlag();
        if (layer.fixed_pic_rate_within_cvs_flag) layer.elemental_duration_in_tc_minus1 = reader.ReadUE();
        layer.low_delay_hrd_flag = !layer.fixed_pic_rate_within_cvs_flag && reader.ReadFlag();
        layer.cpb_cnt_minus1 = layer.low_delay_hrd_flag ? 0 : reader.ReadUE();

        const bool sub_pic = hrd.sub_pic_hrd_params_present_flag;
        if (hrd.nal_hrd_parameters_present_flag)
            ParseSubLayerHrdParameters(reader, sub_pic, std::span(layer.nal).first(layer.GetCpbCount()));
        if (hrd.vcl_hrd_parameters_present_flag)
            ParseSubLayerHrdParameters(reader, sub_pic, std::span(layer.vcl).first(layer.GetCpbCount()));
    }
}

void Window::Read(BitstreamReader& reader) {
    left_offset = reader.ReadUE();
    right_offset = reader.ReadUE();
    top_offset = reader.ReadUE();
    bottom_offset = reader.ReadUE();
}

void Vui::ParseVui(BitstreamReader& reader, uint32_t max_sub_layers_minus1) {
    constexpr uint32_t kMaxChromaLocation = 5;

    VuiHead::Read(reader);
    // The flags that follow are read only if both locations are legal, so an illegal one leaves
    // them and the HRD at their defaults.
    if (!reader.Require(chroma_sample_loc_type_top_field <= kMaxChromaLocation &&
                        chroma_sample_loc_type_bottom_field <= kMaxChromaLocation))
        return;
    neutral_chroma_indication_flag = reader.ReadFlag();
    field_seq_flag = reader.ReadFlag();
    frame_field_info_present_flag = reader.ReadFlag();
    if (reader.ReadFlag()) default_display_window.Read(reader);
    if (reader.ReadFlag()) ReadTiming(reader, max_sub_layers_minus1);
    // ReadTiming may have failed, and the flag must not be taken from a reader in that state.
    bitstream_restriction_flag = reader.IsOk() && reader.ReadFlag();
    if (bitstream_restriction_flag) ReadBitstreamRestriction(reader);
}

double Vui::GetFrameRate() const {
    if (vui_num_units_in_tick == 0) return 0;
    // The factor 1.0 makes the division floating point. A time scale of 60000 over 1001 units
    // gives 59.94, or 29.97 frames when the pictures are fields.
    return 1.0 * vui_time_scale / vui_num_units_in_tick / (field_seq_flag ? 2 : 1);
}

void Vui::ReadTiming(BitstreamReader& reader, uint32_t max_sub_layers_minus1) {
    // Both values go through locals, so that if either is 0 neither member is changed and
    // GetFrameRate still returns 0.
    const uint32_t num_units_in_tick = reader.ReadBits(32);
    const uint32_t time_scale = reader.ReadBits(32);
    if (!reader.Require(num_units_in_tick != 0 && time_scale != 0)) return;
    vui_num_units_in_tick = num_units_in_tick;
    vui_time_scale = time_scale;
    vui_poc_proportional_to_timing_flag = reader.ReadFlag();
    if (vui_poc_proportional_to_timing_flag) vui_num_ticks_poc_diff_one_minus1 = reader.ReadUE();
    if (reader.ReadFlag()) ParseHrdParameters(reader, /*common_inf_present=*/true, max_sub_layers_minus1, hrd);
    // A partly read HRD is dropped whole, since its lengths and flags would otherwise steer the
    // parsing of SEI messages.
    if (!reader.IsOk()) hrd = {};
}

void Vui::ReadBitstreamRestriction(BitstreamReader& reader) {
    tiles_fixed_structure_flag = reader.ReadFlag();
    motion_vectors_over_pic_boundaries_flag = reader.ReadFlag();
    restricted_ref_pic_lists_flag = reader.ReadFlag();
    min_spatial_segmentation_idc = reader.ReadUE();
    max_bytes_per_pic_denom = reader.ReadUE();
    max_bits_per_min_cu_denom = reader.ReadUE();
    // The limits differ: 16 is passed for the horizontal length and 15 for the vertical one.
    log2_max_mv_length_horizontal = reader.ReadUE(kMaxLog2MvLength + 1);
    log2_max_mv_length_vertical = reader.ReadUE(kMaxLog2MvLength);
}

}  // namespace SPL_HEVC
