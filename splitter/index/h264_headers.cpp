/*
 * Reads H.264 sequence and picture parameter sets and slice headers, field by field in bitstream
 * order. No field can be found without reading those before it, so unneeded ones are skipped by
 * their exact length. ParameterSets stores the sets by id; a slice header names a picture set,
 * which names a sequence set, and the two decide which fields the slice has and how wide they are.
 * Both sets must therefore be parsed before the slices that use them. Errors gather in the
 * BitstreamReader and are tested with IsOk at the end.
 */
#include "splitter/index/h264_headers.h"

#include <bit>

#include "common/stream_codes.h"

namespace splitter::h264 {
namespace {

using common::is_one_of;

// With the 4 added on reading, frame_num and pic_order_cnt_lsb are 4 to 16 bits wide.
constexpr uint32_t kMaxLog2Minus4 = 12;
constexpr uint32_t kMaxRefIdx = 31;
/// No list of operations is longer than two for each reference field, and the one that ends it.
constexpr int kMaxOperations = 2 * (kMaxRefIdx + 1) + 3;

// Serves for signed codes too, as ue(v) and se(v) share the same code words and differ only in the
// value they give.
void skip_codes(BitstreamReader& bits, uint32_t count) {
    for (; count > 0; --count) bits.ReadUE();
}

void skip_scaling_list(BitstreamReader& bits, int size) {
    // A scale of 0 means that the rest of the list is not sent, so reading must stop there. A
    // first delta of -8 gives 8 - 8 = 0 and ends the list after one code. The mask wraps sums into
    // 0 .. 255, so 8 - 10 becomes 254.
    for (int scale = 8; size > 0 && scale != 0; --size) scale = (scale + bits.ReadSE(INT8_MIN, INT8_MAX)) & 0xFF;
}

void parse_chroma_fields(BitstreamReader& bits, Sps& sps) {
    constexpr uint32_t kChroma444 = 3;
    const uint32_t chroma_format_idc = bits.ReadUE(kChroma444);
    // The flag is in the stream only for 4:4:4, so the comparison has to come first and keep
    // ReadFlag from running otherwise.
    sps.separate_colour_plane_flag = chroma_format_idc == kChroma444 && bits.ReadFlag();
    // Separate planes are coded like monochrome pictures, so their slices carry no chroma weights;
    // skip_weights depends on this.
    sps.has_chroma = chroma_format_idc != 0 && !sps.separate_colour_plane_flag;
    skip_codes(bits, 2);  // the bit depths
    bits.SkipBits(1);     // qpprime_y_zero_transform_bypass_flag
    if (const bool seq_scaling_matrix_present_flag = bits.ReadFlag(); !seq_scaling_matrix_present_flag) return;
    // There are six 4x4 lists, followed by six 8x8 lists for 4:4:4 and two otherwise. Each has its
    // own flag.
    for (int list = 0; list < (chroma_format_idc == kChroma444 ? 12 : 8); ++list)
        if (bits.ReadFlag()) skip_scaling_list(bits, list < 6 ? 16 : 64);
}

void parse_order_fields(BitstreamReader& bits, Sps& sps) {
    sps.pic_order_cnt_type = bits.ReadUE(2);
    if (sps.pic_order_cnt_type == 0) sps.log2_max_pic_order_cnt_lsb = bits.ReadUE(kMaxLog2Minus4) + 4;
    // Type 2 has no fields of its own, and type 0 has just the one above.
    if (sps.pic_order_cnt_type != 1) return;
    sps.delta_pic_order_always_zero_flag = bits.ReadFlag();
    sps.offset_for_non_ref_pic = bits.ReadSE();
    sps.offset_for_top_to_bottom_field = bits.ReadSE();
    // The limit is the size of the array, 255, which keeps the loop below inside it.
    sps.num_ref_frames_in_pic_order_cnt_cycle = bits.ReadUE(static_cast<uint32_t>(sps.offset_for_ref_frame.size()));
    for (uint32_t i = 0; i < sps.num_ref_frames_in_pic_order_cnt_cycle; ++i)
        sps.offset_for_ref_frame[i] = bits.ReadSE();
}

void skip_slice_groups(BitstreamReader& bits) {
    constexpr uint32_t kMaxMapUnits = 139264;  // table A-1
    const uint32_t num_slice_groups_minus1 = bits.ReadUE(7);
    if (num_slice_groups_minus1 == 0) return;
    const uint32_t slice_group_map_type = bits.ReadUE(6);
    if (slice_group_map_type == 0) {
        skip_codes(bits, num_slice_groups_minus1 + 1);
    } else if (slice_group_map_type == 2) {
        skip_codes(bits, 2 * num_slice_groups_minus1);
    } else if (slice_group_map_type == 6) {
        // One group id for each map unit, in just enough bits for the highest id. With five groups
        // the minus1 value is 4 and an id takes 3 bits, so 99 units take 297 bits. Type 1 has no
        // fields, and types 3 to 5 have a flag and one code.
        bits.SkipBits(uint64_t{bits.ReadUE(kMaxMapUnits - 1) + 1} * std::bit_width(num_slice_groups_minus1));
    } else if (slice_group_map_type != 1) {
        bits.SkipBits(1);
        skip_codes(bits, 1);
    }
}

// slice.sps must be set already, as it gives the width of frame_num and of the order count. Fields
// that the stream leaves out keep their zeros from SliceHeader.
void parse_picture_fields(BitstreamReader& bits, const Pps& pps, SliceHeader& slice) {
    const Sps& sps = *slice.sps;
    if (sps.separate_colour_plane_flag) bits.SkipBits(2);
    slice.frame_num = bits.ReadBits(sps.log2_max_frame_num);
    slice.field_pic_flag = !sps.frame_mbs_only_flag && bits.ReadFlag();
    slice.bottom_field_flag = slice.field_pic_flag && bits.ReadFlag();
    if (slice.is_idr) slice.idr_pic_id = bits.ReadUE();

    // A single field has no second order count, so the delta for the bottom field is sent with
    // frames only.
    const bool has_bottom_order = pps.bottom_field_pic_order_in_frame_present_flag && !slice.field_pic_flag;
    if (sps.pic_order_cnt_type == 0) {
        slice.pic_order_cnt_lsb = bits.ReadBits(sps.log2_max_pic_order_cnt_lsb);
        if (has_bottom_order) slice.delta_pic_order_cnt_bottom = bits.ReadSE();
    } else if (sps.pic_order_cnt_type == 1 && !sps.delta_pic_order_always_zero_flag) {
        slice.delta_pic_order_cnt[0] = bits.ReadSE();
        if (has_bottom_order) slice.delta_pic_order_cnt[1] = bits.ReadSE();
    }
    if (pps.redundant_pic_cnt_present_flag) skip_codes(bits, 1);
}

void skip_ref_pic_list_modification(BitstreamReader& bits) {
    constexpr uint32_t kEnd = 3;
    if (!bits.ReadFlag()) return;
    // The code is read before the count is tested, so the end code may still follow a full 67
    // operations. Each operation has one operand.
    for (int count = 0; bits.ReadUE(kEnd) != kEnd && bits.Require(count < kMaxOperations); ++count) skip_codes(bits, 1);
}

void skip_weights(BitstreamReader& bits, uint32_t num_ref_idx_active_minus1, bool has_chroma) {
    for (uint32_t i = 0; i <= num_ref_idx_active_minus1; ++i) {
        // A luma entry is a weight and an offset; a chroma entry is such a pair for each of the
        // two components.
        if (bits.ReadFlag()) skip_codes(bits, 2);
        if (has_chroma && bits.ReadFlag()) skip_codes(bits, 4);
    }
}

/// From direct_spatial_mv_pred_flag to the end of pred_weight_table.
void skip_prediction_fields(BitstreamReader& bits, const Pps& pps, const SliceHeader& slice) {
    // Intra slices use no reference lists, so none of these fields are present.
    if (is_one_of(slice.slice_type, SliceType::i, SliceType::si)) return;
    const bool is_b = slice.slice_type == SliceType::b;
    const size_t lists = is_b ? 2 : 1;
    if (is_b) bits.SkipBits(1);
    // A copy, because an override holds for this slice alone and must not change the stored set.
    std::array<uint32_t, 2> active_minus1 = pps.num_ref_idx_default_active_minus1;
    if (const bool num_ref_idx_active_override_flag = bits.ReadFlag(); num_ref_idx_active_override_flag)
        for (size_t list = 0; list < lists; ++list) active_minus1[list] = bits.ReadUE(kMaxRefIdx);
    for (size_t list = 0; list < lists; ++list) skip_ref_pic_list_modification(bits);

    // Only a weighted_bipred_idc of 1 sends a table for B slices; P and SP slices go by
    // weighted_pred_flag.
    if (is_b ? pps.weighted_bipred_idc != 1 : !pps.weighted_pred_flag) return;
    skip_codes(bits, slice.sps->has_chroma ? 2 : 1);
    for (size_t list = 0; list < lists; ++list) skip_weights(bits, active_minus1[list], slice.sps->has_chroma);
}

/// Reads the dec_ref_pic_marking of a picture that is not an IDR picture.
bool resets_references(BitstreamReader& bits) {
    constexpr uint32_t kEnd = 0, kReset = 5;
    // The number of codes behind each operation, indexed by the operation: 3 has two, 5 has none.
    constexpr uint32_t kOperands[] = {0, 1, 1, 2, 1, 0, 1};
    if (const bool adaptive_ref_pic_marking_mode_flag = bits.ReadFlag(); !adaptive_ref_pic_marking_mode_flag)
        return false;
    for (int count = 0; bits.Require(count < kMaxOperations); ++count) {
        const uint32_t operation = bits.ReadUE(std::size(kOperands) - 1);
        // A reset returns at once and leaves later operations unread, which is harmless as
        // parse_slice_header reads nothing after them.
        if (operation == kEnd || operation == kReset) return operation == kReset;
        skip_codes(bits, kOperands[operation]);
    }
    return false;
}

}  // namespace

bool ParameterSets::parse_sps(BitstreamReader& bits) {
    Sps sps;
    const auto profile_idc = static_cast<int>(bits.ReadBits(8));
    bits.SkipBits(16);  // the constraint flags and level_idc
    const uint32_t id = bits.ReadUE(kMaxSpsId);
    // Other profiles do not send these fields and keep the defaults of Sps, with has_chroma true.
    if (is_one_of(profile_idc, 44, 100, 110, 122, 144, 244)) parse_chroma_fields(bits, sps);
    sps.log2_max_frame_num = bits.ReadUE(kMaxLog2Minus4) + 4;
    parse_order_fields(bits, sps);
    skip_codes(bits, 1);  // max_num_ref_frames
    bits.SkipBits(1);     // gaps_in_frame_num_value_allowed_flag
    skip_codes(bits, 2);  // the picture's size
    sps.frame_mbs_only_flag = bits.ReadFlag();
    // The set is built in a local and stored only when every read went well, so a cut unit cannot
    // damage the set in use.
    if (bits.IsOk()) sps_[id] = sps;
    return bits.IsOk();
}

bool ParameterSets::parse_pps(BitstreamReader& bits) {
    Pps pps;
    const uint32_t id = bits.ReadUE(kMaxPpsId);
    // The sequence set need not be there yet; parse_slice_header looks it up when a slice needs
    // it.
    pps.seq_parameter_set_id = bits.ReadUE(kMaxSpsId);
    bits.SkipBits(1);  // entropy_coding_mode_flag
    pps.bottom_field_pic_order_in_frame_present_flag = bits.ReadFlag();
    skip_slice_groups(bits);
    for (uint32_t& count : pps.num_ref_idx_default_active_minus1) count = bits.ReadUE(kMaxRefIdx);
    pps.weighted_pred_flag = bits.ReadFlag();
    pps.weighted_bipred_idc = bits.ReadBits(2);
    skip_codes(bits, 3);  // the initial quantisers and the chroma offset
    bits.SkipBits(2);     // deblocking_filter_control_present_flag and constrained_intra_pred_flag
    pps.redundant_pic_cnt_present_flag = bits.ReadFlag();
    if (bits.IsOk()) pps_[id] = pps;
    return bits.IsOk();
}

std::optional<SliceHeader> ParameterSets::parse_slice_header(BitstreamReader& bits, NalHeader nal) const {
    constexpr uint32_t kSliceTypeCount = 5;
    SliceHeader slice{.is_idr = nal.type == NalType::idr_slice, .is_reference = nal.is_reference};
    skip_codes(bits, 1);  // first_mb_in_slice
    slice.slice_type = static_cast<SliceType>(bits.ReadUE(2 * kSliceTypeCount - 1) % kSliceTypeCount);
    // The id is used as an index before any test of IsOk, which relies on ReadUE keeping its
    // result within the limit.
    const std::optional<Pps>& pps = pps_[bits.ReadUE(kMaxPpsId)];
    if (!bits.Require(pps && sps_[pps->seq_parameter_set_id])) return std::nullopt;
    // Points into sps_, so the header must not outlive this object, and a later set with the same
    // id changes what it sees.
    slice.sps = &*sps_[pps->seq_parameter_set_id];

    parse_picture_fields(bits, *pps, slice);
    // Only reference pictures have a marking, and that of an IDR picture has no operations. For
    // other slices the rest of the header is left unread, and resets_references stays false.
    if (slice.is_reference && !slice.is_idr) {
        skip_prediction_fields(bits, *pps, slice);
        slice.resets_references = resets_references(bits);
    }
    return bits.IsOk() ? std::optional(slice) : std::nullopt;
}

}  // namespace splitter::h264
