#pragma once

#include "spl/base/bitstream_reader.h"

namespace SPL_NAL {

/// What vui_parameters begins with in both ITU-T H.264 E.1.1 and H.265 E.2.1: the fields up to the chroma location.
struct VuiHead {
    static constexpr uint32_t kExtendedSar = 255;
    static constexpr uint32_t kUnspecifiedColour = 2;

    void Read(SPL::BitstreamReader& reader);
    // The groups of fields that Read reads, in their order.
    void ReadAspectRatio(SPL::BitstreamReader& reader);
    void ReadOverscan(SPL::BitstreamReader& reader);
    void ReadVideoSignalType(SPL::BitstreamReader& reader);
    void ReadChromaLocation(SPL::BitstreamReader& reader);

    bool aspect_ratio_info_present_flag = false;
    uint32_t aspect_ratio_idc = 0;
    uint32_t sar_width = 0;
    uint32_t sar_height = 0;
    bool overscan_info_present_flag = false;
    bool overscan_appropriate_flag = false;
    bool video_signal_type_present_flag = false;
    uint32_t video_format = 0;
    bool video_full_range_flag = false;
    bool colour_description_present_flag = false;
    uint32_t colour_primaries = kUnspecifiedColour;
    uint32_t transfer_characteristics = kUnspecifiedColour;
    uint32_t matrix_coefficients = kUnspecifiedColour;
    bool chroma_loc_info_present_flag = false;
    uint32_t chroma_sample_loc_type_top_field = 0;
    uint32_t chroma_sample_loc_type_bottom_field = 0;
};

}  // namespace SPL_NAL
