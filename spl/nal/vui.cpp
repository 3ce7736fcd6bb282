#include "spl/nal/vui.h"

namespace SPL_NAL {

void VuiHead::Read(SPL::BitstreamReader& reader) {
    ReadAspectRatio(reader);
    ReadOverscan(reader);
    ReadVideoSignalType(reader);
    ReadChromaLocation(reader);
}

void VuiHead::ReadAspectRatio(SPL::BitstreamReader& reader) {
    aspect_ratio_info_present_flag = reader.ReadFlag();
    if (aspect_ratio_info_present_flag) {
        aspect_ratio_idc = reader.ReadBits(8);
        if (aspect_ratio_idc == kExtendedSar) {
            sar_width = reader.ReadBits(16);
            sar_height = reader.ReadBits(16);
        }
    }
}

void VuiHead::ReadOverscan(SPL::BitstreamReader& reader) {
    overscan_info_present_flag = reader.ReadFlag();
    if (overscan_info_present_flag) overscan_appropriate_flag = reader.ReadFlag();
}

void VuiHead::ReadVideoSignalType(SPL::BitstreamReader& reader) {
    video_signal_type_present_flag = reader.ReadFlag();
    if (video_signal_type_present_flag) {
        video_format = reader.ReadBits(3);
        video_full_range_flag = reader.ReadFlag();
        colour_description_present_flag = reader.ReadFlag();
        if (colour_description_present_flag) {
            colour_primaries = reader.ReadBits(8);
            transfer_characteristics = reader.ReadBits(8);
            matrix_coefficients = reader.ReadBits(8);
        }
    }
}

void VuiHead::ReadChromaLocation(SPL::BitstreamReader& reader) {
    chroma_loc_info_present_flag = reader.ReadFlag();
    if (chroma_loc_info_present_flag) {
        chroma_sample_loc_type_top_field = reader.ReadUE();
        chroma_sample_loc_type_bottom_field = reader.ReadUE();
    }
}

}  // namespace SPL_NAL
