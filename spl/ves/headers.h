// The headers of MPEG-1 and MPEG-2 video: ISO/IEC 11172-2 2.4.2 and ISO/IEC 13818-2 6.2.
#pragma once

#include "spl/base/header.h"

namespace SPL_VES {

enum class StartCode : uint8_t {
    picture = 0x00,
    user_data = 0xB2,
    sequence_header = 0xB3,
    extension = 0xB5,
    sequence_end = 0xB7,
    group = 0xB8,
};

/// The extension_start_code_identifier.
enum class ExtensionId : uint8_t { none = 0, sequence = 1, sequence_display = 2, picture_coding = 8 };

constexpr StartCode StartCodeOf(common::Bytes unit) {
    return static_cast<StartCode>(unit[3]);
}

constexpr ExtensionId ExtensionIdOf(common::Bytes unit) {
    return unit.size() > 4 ? static_cast<ExtensionId>(unit[4] >> 4) : ExtensionId::none;
}

/// Frames per second for the codes 1 to 8; 0 for any other.
double FrameRateOf(uint32_t frame_rate_code);

struct VESSeqHdr : SPL::BaseHeaderSimple {
    /// As bit_rate_value of MPEG-1: the rate is not stated.
    static constexpr uint32_t kVariableBitRate = 0x3FFFF;

    bool Parse(common::Bytes unit);
    /// The reserved codes count as 25 frames a second, the forbidden one as unknown.
    double GetFrameRate() const;

    uint32_t horizontal_size_value = 0;
    uint32_t vertical_size_value = 0;
    uint32_t aspect_ratio_information = 0;
    uint32_t frame_rate_code = 0;
    /// In units of 400 bits a second.
    uint32_t bit_rate_value = 0;
    uint32_t vbv_buffer_size_value = 0;
    bool constrained_parameters_flag = false;
    bool load_intra_quantiser_matrix = false;
    bool load_non_intra_quantiser_matrix = false;
};

/// Profiles and levels have the values that a stream's format record reports.
enum class Profile : uint8_t {
    other = 0,
    high = 1,
    spatial = 2,
    snr = 3,
    main = 4,
    simple = 5,
    yuv422 = 7,
    multi_view = 8
};
enum class Level : uint8_t { high = 4, high_1440 = 6, main = 8, low = 10, other = 15 };

struct VESSeqExt : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);
    Profile GetProfile() const;
    Level GetLevel() const;
    /// The frame rate of a sequence whose header states `coded_rate`.
    double ExtendFrameRate(double coded_rate) const {
        return coded_rate * (frame_rate_extension_n + 1) / (frame_rate_extension_d + 1);
    }

    uint32_t profile_and_level_indication = 0;
    bool progressive_sequence = false;
    uint32_t chroma_format = 0;
    uint32_t horizontal_size_extension = 0;
    uint32_t vertical_size_extension = 0;
    uint32_t bit_rate_extension = 0;
    uint32_t vbv_buffer_size_extension = 0;
    bool low_delay = false;
    uint32_t frame_rate_extension_n = 0;
    uint32_t frame_rate_extension_d = 0;
};

struct VESHdrSeqDisplayExt : SPL::BaseHeaderSimple {
    /// With `strict` the marker bit must be set.
    bool Parse(common::Bytes unit, bool strict);

    uint32_t video_format = 0;
    bool colour_description = false;
    uint32_t colour_primaries = 0;
    uint32_t transfer_characteristics = 0;
    uint32_t matrix_coefficients = 0;
    uint32_t display_horizontal_size = 0;
    uint32_t display_vertical_size = 0;
};

struct VESGop : SPL::BaseHeaderSimple {
    /// With `strict` the time code must be well formed.
    bool Parse(common::Bytes unit, bool strict);

    bool drop_frame_flag = false;
    uint8_t time_code_hours = 0;
    uint8_t time_code_minutes = 0;
    uint8_t time_code_seconds = 0;
    uint8_t time_code_pictures = 0;
    bool closed_gop = false;
    bool broken_link = false;
};

enum class PictureType : uint8_t { none = 0, i = 1, p = 2, b = 3, d = 4 };

struct VESPictureHdr : SPL::BaseHeaderSimple {
    /// As vbv_delay: the bit rate varies.
    static constexpr uint32_t kNoVbvDelay = 0xFFFF;

    bool Parse(common::Bytes unit);

    uint32_t temporal_reference = 0;
    PictureType picture_coding_type = PictureType::none;
    uint32_t vbv_delay = 0;
    bool full_pel_forward_vector = false;
    uint32_t forward_f_code = 0;
    bool full_pel_backward_vector = false;
    uint32_t backward_f_code = 0;
};

struct VESPictureCodingExt : SPL::BaseHeaderSimple {
    static constexpr uint32_t kFramePicture = 3;

    bool Parse(common::Bytes unit);

    uint32_t f_code[2][2] = {};
    uint32_t intra_dc_precision = 0;
    uint32_t picture_structure = 0;
    bool top_field_first = false;
    bool frame_pred_frame_dct = false;
    bool concealment_motion_vectors = false;
    bool q_scale_type = false;
    bool intra_vlc_format = false;
    bool alternate_scan = false;
    bool repeat_first_field = false;
    bool chroma_420_type = false;
    bool progressive_frame = false;
    bool composite_display_flag = false;
    bool v_axis = false;
    uint32_t field_sequence = 0;
    bool sub_carrier = false;
    uint32_t burst_amplitude = 0;
    uint32_t sub_carrier_phase = 0;
};

struct VESHdrUserData : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);
};

struct VESSeqEnd : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);
};

}  // namespace SPL_VES
