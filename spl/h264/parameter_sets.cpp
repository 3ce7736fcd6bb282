/*
 * Reads H.264 sequence, subset sequence and picture parameter sets, and looks up sequence sets by
 * id. Both kinds of sequence set share ReadData, which ends with the VUI; the subset's Parse then
 * goes on to the number of views. Fields are read in stream order from one reader, since many
 * decide whether or how later ones are present. Parts that are not kept must still be skipped bit
 * by bit to reach what follows. A set that is merely incomplete leads to Wait, while an illegal
 * one goes to Conclude with its failed reader.
 */
#include "spl/h264/parameter_sets.h"

#include <bit>
#include <cstdint>

#include "common/stream_codes.h"

namespace SPL_H264 {
namespace {

using SPL::BitstreamReader;
using SPL_NAL::SkipExpGolombCodes;

// A profile outside this list sends no sample format, so the set keeps its defaults of 4:2:0 and 8
// bits.
bool StatesSampleFormat(Profile profile) {
    using enum Profile;
    return common::is_one_of(profile, high, high_10, high_422, high_444, former_high_444, cavlc_444, scalable_baseline,
                             scalable_high, multiview_high, stereo_high);
}

// 7.3.2.1.1.1
void SkipScalingList(BitstreamReader& reader, unsigned size) {
    uint8_t next_scale = 8;
    // A next scale of 0 ends the list early, with no more deltas in the stream: a first delta of
    // -8 gives 8 - 8 = 0, and one code is the whole list. The uint8_t sum wraps modulo 256, as the
    // standard's formula does.
    for (unsigned j = 0; j < size && next_scale != 0; ++j)
        next_scale += static_cast<uint8_t>(reader.ReadSE(INT8_MIN, INT8_MAX));  // delta_scale
}

void SkipScalingMatrix(BitstreamReader& reader, ChromaFormat chroma_format) {
    constexpr unsigned kSmallListCount = 6;
    // Six 4x4 lists are followed by two 8x8 lists, or by six for 4:4:4, which makes 8 or 12
    // presence flags.
    const unsigned list_count = kSmallListCount + (chroma_format == ChromaFormat::yuv444 ? 6 : 2);
    for (unsigned i = 0; i < list_count; ++i)
        if (reader.ReadFlag()) SkipScalingList(reader, i < kSmallListCount ? 4 * 4 : 8 * 8);
}

void SkipBitstreamRestriction(BitstreamReader& reader) {
    reader.SkipBits(1);             // motion_vectors_over_pic_boundaries_flag
    SkipExpGolombCodes(reader, 6);  // max_bytes_per_pic_denom to max_dec_frame_buffering
}

void SkipSliceGroupMap(BitstreamReader& reader, uint32_t num_slice_groups_minus1) {
    enum MapType : uint32_t { kInterleaved, kDispersed, kForeground, kBoxOut, kRasterScan, kWipe, kExplicit };
    constexpr uint32_t kMaxMapUnits = 1 << 20;

    switch (reader.ReadUE(kExplicit)) {
        case kInterleaved: SkipExpGolombCodes(reader, num_slice_groups_minus1 + 1); break;
        case kDispersed: break;
        // Two corners for each group but the last, which is the background and has no rectangle.
        case kForeground: SkipExpGolombCodes(reader, 2 * num_slice_groups_minus1); break;
        case kExplicit:
            // Each map unit has a group id just wide enough for the highest one: with 8 groups
            // bit_width(7) is 3, so 99 map units take 297 bits.
            reader.SkipBits(uint64_t{reader.ReadUE(kMaxMapUnits - 1) + 1} * std::bit_width(num_slice_groups_minus1));
            break;
        // Types 3 to 5, the evolving maps, share this layout.
        default:
            reader.SkipBits(1);  // slice_group_change_direction_flag
            reader.ReadUE();     // slice_group_change_rate_minus1
    }
}

}  // namespace

void HrdParameters::ParseHrd(BitstreamReader& reader) {
    present = reader.ReadFlag();
    if (!present) return;
    cpb_cnt_minus1 = reader.ReadUE(kMaxCpbCount - 1);
    bit_rate_scale = reader.ReadBits(4);
    cpb_size_scale = reader.ReadBits(4);
    // The elements of a braced list are evaluated from left to right, so the three reads keep the
    // stream order. Function arguments would not guarantee that.
    for (uint32_t i = 0; i <= cpb_cnt_minus1; ++i) cpb[i] = {reader.ReadUE(), reader.ReadUE(), reader.ReadFlag()};
    initial_cpb_removal_delay_length_minus1 = reader.ReadBits(5);
    cpb_removal_delay_length_minus1 = reader.ReadBits(5);
    dpb_output_delay_length_minus1 = reader.ReadBits(5);
    time_offset_length = reader.ReadBits(5);
}

bool VuiParameters::ParseVui(BitstreamReader& reader, SPL_NAL::RbspEnd end) {
    using Group = void (VuiParameters::*)(BitstreamReader&);
    // The order is that of the stream. ReadLowDelay must stay behind both HRD groups, because it
    // depends on their present flags.
    static constexpr std::array<Group, 10> kGroups = {
        &VuiParameters::ReadAspectRatio,     &VuiParameters::ReadOverscan,   &VuiParameters::ReadVideoSignalType,
        &VuiParameters::ReadChromaLocation,  &VuiParameters::ReadTimingInfo, &VuiParameters::ReadNalHrd,
        &VuiParameters::ReadVclHrd,          &VuiParameters::ReadLowDelay,   &VuiParameters::ReadPicStruct,
        &VuiParameters::ReadRestrictionFlag,
    };
    for (const Group read : kGroups) {
        // Each group is read into copies, which replace the object and the reader only once the
        // group proves whole. A group cut short thus leaves no half-filled fields and no failed
        // reader behind.
        VuiParameters read_so_far = *this;
        BitstreamReader ahead = reader;
        (read_so_far.*read)(ahead);
        // The second test catches a group that found enough bits, but some of them beyond the end
        // of the data. A group that is illegal rather than short passes on to the assignments, so
        // that the caller's reader takes over the failure.
        if (ahead.RanOut() || (ahead.IsOk() && ahead.BitPosition() > end.data_bits)) return end.is_final;
        *this = read_so_far;
        reader = ahead;
    }
    return true;
}

void VuiParameters::ReadTimingInfo(BitstreamReader& reader) {
    timing_info_present_flag = reader.ReadFlag();
    if (timing_info_present_flag) {
        // For 25 frames a second a stream may send 1 and 50: GetTickRate then gives 50 and
        // GetFrameRate 25.
        num_units_in_tick = reader.ReadBits(32);
        time_scale = reader.ReadBits(32);
        fixed_frame_rate_flag = reader.ReadFlag();
    }
}

void VuiParameters::ReadLowDelay(BitstreamReader& reader) {
    if (nal_hrd.present || vcl_hrd.present) low_delay_hrd_flag = reader.ReadFlag();
}

// The bitstream restriction is left unread: some encoders cut it short, and their streams decode all the same.
bool H264HdrSeqParSet::Parse(common::Bytes unit) {
    BitstreamReader reader = ReadNalHeader(unit);
    reader.Require(nal_unit_type == NalType::sps);
    const bool is_complete = ReadData(reader, SPL_NAL::RbspEndOf(unit));
    // Wait is only for a set that is legal so far. After an illegal value more data would not
    // help, so the reader goes to Conclude.
    return reader.IsOk() && !is_complete ? Wait() : Conclude(reader);
}

bool H264HdrSeqParSet::ReadData(BitstreamReader& reader, SPL_NAL::RbspEnd end) {
    constexpr uint32_t kMaxLog2FrameNumMinus4 = 12;

    // Any 8-bit value may be stored, because the enum has a fixed underlying type; a profile
    // without an enumerator keeps its number.
    profile_idc = static_cast<Profile>(reader.ReadBits(8));
    for (bool& flag : constraint_set_flag) flag = reader.ReadFlag();
    reader.Require(reader.ReadBits(2) == 0);  // reserved_zero_2bits
    level_idc = reader.ReadBits(8);
    seq_parameter_set_id = reader.ReadUE(kSpsIdCount - 1);
    if (StatesSampleFormat(profile_idc)) ReadSampleFormat(reader);
    log2_max_frame_num_minus4 = reader.ReadUE(kMaxLog2FrameNumMinus4);
    ReadPictureOrder(reader);
    max_num_ref_frames = reader.ReadUE();
    reader.SkipBits(1);  // gaps_in_frame_num_value_allowed_flag
    ReadFrameSize(reader);
    // Without a VUI the set is complete at this point.
    return !reader.ReadFlag() || vui.ParseVui(reader, end);
}

void H264HdrSeqParSet::ReadSampleFormat(BitstreamReader& reader) {
    constexpr uint32_t kMaxBitDepthMinus8 = 4;

    chroma_format_idc = static_cast<ChromaFormat>(reader.ReadUE(static_cast<uint32_t>(ChromaFormat::yuv444)));
    if (chroma_format_idc == ChromaFormat::yuv444) separate_colour_plane_flag = reader.ReadFlag();
    bit_depth_luma_minus8 = reader.ReadUE(kMaxBitDepthMinus8);
    bit_depth_chroma_minus8 = reader.ReadUE(kMaxBitDepthMinus8);
    reader.SkipBits(1);  // qpprime_y_zero_transform_bypass_flag
    // The chroma format must be known by now, as it sets the number of scaling lists.
    if (reader.ReadFlag()) SkipScalingMatrix(reader, chroma_format_idc);
}

void H264HdrSeqParSet::ReadPictureOrder(BitstreamReader& reader) {
    constexpr uint32_t kMaxLog2LsbMinus4 = 12;

    // Type 2 has no fields of its own, so neither branch below handles it.
    pic_order_cnt_type = reader.ReadUE(2);
    if (pic_order_cnt_type == 0) {
        log2_max_pic_order_cnt_lsb_minus4 = reader.ReadUE(kMaxLog2LsbMinus4);
    } else if (pic_order_cnt_type == 1) {
        delta_pic_order_always_zero_flag = reader.ReadFlag();
        offset_for_non_ref_pic = reader.ReadSE();
        offset_for_top_to_bottom_field = reader.ReadSE();
        // The limit equals the size of offset_for_ref_frame, which the loop fills.
        num_ref_frames_in_pic_order_cnt_cycle = reader.ReadUE(kMaxCycleLength);
        for (uint32_t i = 0; i < num_ref_frames_in_pic_order_cnt_cycle; ++i) offset_for_ref_frame[i] = reader.ReadSE();
    }
}

void H264HdrSeqParSet::ReadFrameSize(BitstreamReader& reader) {
    // Far beyond every level, and small enough for a size in samples to fit 32 bits.
    constexpr uint32_t kMaxMacroblocks = 0xFFFF;

    // The limit allows 65536 macroblocks, or 1048576 samples, a side. A value of 119 means 120 *
    // 16 = 1920 samples.
    pic_width_in_mbs_minus1 = reader.ReadUE(kMaxMacroblocks);
    pic_height_in_map_units_minus1 = reader.ReadUE(kMaxMacroblocks);
    frame_mbs_only_flag = reader.ReadFlag();
    if (!frame_mbs_only_flag) mb_adaptive_frame_field_flag = reader.ReadFlag();
    reader.SkipBits(1);  // direct_8x8_inference_flag
    if (reader.ReadFlag()) {
        // Kept in the stream's cropping units, not in samples: for 4:2:0 frames without field
        // coding a bottom offset of 4 removes 8 lines, as from 1088 to 1080.
        frame_crop_left_offset = reader.ReadUE();
        frame_crop_right_offset = reader.ReadUE();
        frame_crop_top_offset = reader.ReadUE();
        frame_crop_bottom_offset = reader.ReadUE();
    }
}

// 7.3.2.1.3, up to the first field of seq_parameter_set_mvc_extension.
bool H264HdrSubSetSeqParSet::Parse(common::Bytes unit) {
    BitstreamReader reader = ReadNalHeader(unit);
    reader.Require(nal_unit_type == NalType::subset_sps);
    // The extension follows the VUI, so that a VUI which the RBSP cuts short leaves the set incomplete.
    SPL_NAL::RbspEnd end = SPL_NAL::RbspEndOf(unit);
    end.is_final = false;
    if (!ReadData(reader, end) && reader.IsOk()) return Wait();
    if (common::is_one_of(profile_idc, Profile::multiview_high, Profile::stereo_high)) {
        // The plain SPS stops at this flag, but here the restriction must be passed over, since
        // the MVC extension stands behind it.
        if (vui.bitstream_restriction_flag) SkipBitstreamRestriction(reader);
        reader.Require(reader.ReadFlag());  // bit_equal_to_one
        num_views_minus1 = reader.ReadUE();
    }
    return Conclude(reader);
}

// Needs no SPS, as no field up to this end depends on one. The optional fields after it would,
// because the chroma format affects their scaling lists.
bool H264HdrPictParSet::Parse(common::Bytes unit) {
    constexpr uint32_t kMaxSliceGroups = 8;
    constexpr uint32_t kMaxRefIdx = 31;

    BitstreamReader reader = ReadNalHeader(unit);
    reader.Require(nal_unit_type == NalType::pps);
    pic_parameter_set_id = reader.ReadUE(kPpsIdCount - 1);
    seq_parameter_set_id = reader.ReadUE(kSpsIdCount - 1);
    entropy_coding_mode_flag = reader.ReadFlag();
    bottom_field_pic_order_in_frame_present_flag = reader.ReadFlag();
    num_slice_groups_minus1 = reader.ReadUE(kMaxSliceGroups - 1);
    // A single group has no map in the stream.
    if (num_slice_groups_minus1 > 0) SkipSliceGroupMap(reader, num_slice_groups_minus1);
    for (uint32_t& count : num_ref_idx_default_active_minus1) count = reader.ReadUE(kMaxRefIdx);
    weighted_pred_flag = reader.ReadFlag();
    weighted_bipred_idc = reader.ReadBits(2);
    pic_init_qp_minus26 = reader.ReadSE();
    pic_init_qs_minus26 = reader.ReadSE();
    chroma_qp_index_offset = reader.ReadSE();
    deblocking_filter_control_present_flag = reader.ReadFlag();
    constrained_intra_pred_flag = reader.ReadFlag();
    redundant_pic_cnt_present_flag = reader.ReadFlag();
    return Conclude(reader);
}

const H264HdrSeqParSet* ParameterSets::FindSps(uint32_t id, bool prefer_subset) const {
    const H264HdrSeqParSet* plain = sps.Find(id);
    const H264HdrSeqParSet* subset = subset_sps.Find(id);
    // With both kinds present, prefer_subset decides; with one, that one is returned whatever the
    // preference. The result has the base type, so num_views_minus1 is not reachable through it.
    return subset && (prefer_subset || !plain) ? subset : plain;
}

// The stores are imported one by one, so an SPS and a subset SPS with the same id stay apart.
void ParameterSets::Import(const ParameterSets& other) {
    sps.Import(other.sps);
    subset_sps.Import(other.subset_sps);
    pps.Import(other.pps);
}

}  // namespace SPL_H264
