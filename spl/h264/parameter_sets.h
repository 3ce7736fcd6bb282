// The parameter sets of ITU-T H.264 7.3.2.1, 7.3.2.2 and annex E. A Parse expects a set that is newly made.
#pragma once

#include <array>

#include "spl/h264/nal_unit.h"
#include "spl/nal/parameter_set_store.h"
#include "spl/nal/picture.h"
#include "spl/nal/vui.h"

namespace SPL_H264 {

constexpr uint32_t kSpsIdCount = 32;
constexpr uint32_t kPpsIdCount = 256;

/// The values of profile_idc that change what a sequence parameter set holds or means.
enum class Profile : uint8_t {
    cavlc_444 = 44,
    scalable_baseline = 83,
    scalable_high = 86,
    high = 100,
    high_10 = 110,
    multiview_high = 118,
    high_422 = 122,
    stereo_high = 128,
    former_high_444 = 144,
    high_444 = 244,
};

using SPL_NAL::ChromaFormat;

/// hrd_parameters (E.1.2).
struct HrdParameters {
    static constexpr uint32_t kMaxCpbCount = 32;

    struct Cpb {
        uint32_t bit_rate_value_minus1 = 0;
        uint32_t cpb_size_value_minus1 = 0;
        bool cbr_flag = false;
    };

    /// Reads the flag that says whether the parameters are there, too.
    void ParseHrd(SPL::BitstreamReader& reader);
    bool present = false;
    uint32_t cpb_cnt_minus1 = 0;
    uint32_t bit_rate_scale = 0;
    uint32_t cpb_size_scale = 0;
    std::array<Cpb, kMaxCpbCount> cpb{};
    uint32_t initial_cpb_removal_delay_length_minus1 = 0;
    uint32_t cpb_removal_delay_length_minus1 = 0;
    uint32_t dpb_output_delay_length_minus1 = 0;
    uint32_t time_offset_length = 0;
};

/// vui_parameters (E.1.1), up to bitstream_restriction_flag.
struct VuiParameters : SPL_NAL::VuiHead {
    /// Some encoders end the RBSP inside the VUI, and decoders take such a set all the same. A group of fields that the
    /// RBSP does not hold whole then keeps its default, as do the groups after it, and the reader stands where that
    /// group begins. False when the group may yet be completed by more of the unit.
    bool ParseVui(SPL::BitstreamReader& reader, SPL_NAL::RbspEnd end);
    /// Ticks of the stream's clock a second, of which a frame lasts two; 0 when not stated.
    double GetTickRate() const { return num_units_in_tick != 0 ? 1.0 * time_scale / num_units_in_tick : 0; }
    /// 0 when not stated, or beyond any rate of pictures.
    double GetFrameRate() const {
        constexpr double kMaxFrameRate = 1000;
        return GetTickRate() / 2 <= kMaxFrameRate ? GetTickRate() / 2 : 0;
    }

    bool timing_info_present_flag = false;
    uint32_t num_units_in_tick = 0;
    uint32_t time_scale = 0;
    bool fixed_frame_rate_flag = false;
    HrdParameters nal_hrd;
    HrdParameters vcl_hrd;
    bool low_delay_hrd_flag = false;
    bool pic_struct_present_flag = false;
    bool bitstream_restriction_flag = false;

private:
    void ReadTimingInfo(SPL::BitstreamReader& reader);
    void ReadNalHrd(SPL::BitstreamReader& reader) { nal_hrd.ParseHrd(reader); }
    void ReadVclHrd(SPL::BitstreamReader& reader) { vcl_hrd.ParseHrd(reader); }
    void ReadLowDelay(SPL::BitstreamReader& reader);
    void ReadPicStruct(SPL::BitstreamReader& reader) { pic_struct_present_flag = reader.ReadFlag(); }
    void ReadRestrictionFlag(SPL::BitstreamReader& reader) { bitstream_restriction_flag = reader.ReadFlag(); }
};

struct H264HdrSeqParSet : H264HdrNU {
    static constexpr uint32_t kMaxCycleLength = 255;

    bool Parse(common::Bytes unit);
    uint32_t GetId() const { return seq_parameter_set_id; }
    /// Whether ChromaArrayType is other than 0.
    bool HasChromaArrays() const {
        return chroma_format_idc != ChromaFormat::monochrome && !separate_colour_plane_flag;
    }

    Profile profile_idc{};
    std::array<bool, 6> constraint_set_flag{};
    uint32_t level_idc = 0;
    uint32_t seq_parameter_set_id = 0;
    ChromaFormat chroma_format_idc = ChromaFormat::yuv420;
    bool separate_colour_plane_flag = false;
    uint32_t bit_depth_luma_minus8 = 0;
    uint32_t bit_depth_chroma_minus8 = 0;
    uint32_t log2_max_frame_num_minus4 = 0;
    uint32_t pic_order_cnt_type = 0;
    uint32_t log2_max_pic_order_cnt_lsb_minus4 = 0;
    bool delta_pic_order_always_zero_flag = false;
    int32_t offset_for_non_ref_pic = 0;
    int32_t offset_for_top_to_bottom_field = 0;
    uint32_t num_ref_frames_in_pic_order_cnt_cycle = 0;
    std::array<int32_t, kMaxCycleLength> offset_for_ref_frame{};
    uint32_t max_num_ref_frames = 0;
    uint32_t pic_width_in_mbs_minus1 = 0;
    uint32_t pic_height_in_map_units_minus1 = 0;
    bool frame_mbs_only_flag = false;
    bool mb_adaptive_frame_field_flag = false;
    uint32_t frame_crop_left_offset = 0;
    uint32_t frame_crop_right_offset = 0;
    uint32_t frame_crop_top_offset = 0;
    uint32_t frame_crop_bottom_offset = 0;
    VuiParameters vui;

protected:
    /// seq_parameter_set_data. False while more of the unit is needed to tell where the VUI ends.
    bool ReadData(SPL::BitstreamReader& reader, SPL_NAL::RbspEnd end);

private:
    void ReadSampleFormat(SPL::BitstreamReader& reader);
    void ReadPictureOrder(SPL::BitstreamReader& reader);
    void ReadFrameSize(SPL::BitstreamReader& reader);
};

struct H264HdrSubSetSeqParSet : H264HdrSeqParSet {
    bool Parse(common::Bytes unit);

    uint32_t num_views_minus1 = 0;
};

/// Up to redundant_pic_cnt_present_flag, which is as far as a slice header depends on it.
struct H264HdrPictParSet : H264HdrNU {
    bool Parse(common::Bytes unit);
    uint32_t GetId() const { return pic_parameter_set_id; }

    uint32_t pic_parameter_set_id = 0;
    uint32_t seq_parameter_set_id = 0;
    bool entropy_coding_mode_flag = false;
    bool bottom_field_pic_order_in_frame_present_flag = false;
    uint32_t num_slice_groups_minus1 = 0;
    /// For the lists 0 and 1.
    std::array<uint32_t, 2> num_ref_idx_default_active_minus1{};
    bool weighted_pred_flag = false;
    uint32_t weighted_bipred_idc = 0;
    int32_t pic_init_qp_minus26 = 0;
    int32_t pic_init_qs_minus26 = 0;
    int32_t chroma_qp_index_offset = 0;
    bool deblocking_filter_control_present_flag = false;
    bool constrained_intra_pred_flag = false;
    bool redundant_pic_cnt_present_flag = false;
};

/// All that a stream has sent. A subset SPS may have the id of an SPS without replacing it (H.7.4.1.2.1).
struct ParameterSets {
    /// The set of the preferred kind, or else that of the other; null when neither has the id.
    const H264HdrSeqParSet* FindSps(uint32_t id, bool prefer_subset) const;
    void Import(const ParameterSets& other);

    SPL_NAL::ParameterSetStore<H264HdrSeqParSet, kSpsIdCount> sps;
    SPL_NAL::ParameterSetStore<H264HdrSubSetSeqParSet, kSpsIdCount> subset_sps;
    SPL_NAL::ParameterSetStore<H264HdrPictParSet, kPpsIdCount> pps;
};

}  // namespace SPL_H264
