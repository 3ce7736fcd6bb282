// The headers of MPEG-4 Part 2 video: ISO/IEC 14496-2 6.2.
#pragma once

#include "spl/base/header.h"

namespace SPL_MPEG4 {

enum class StartCode : uint8_t {
    /// These two are the first of 32 and of 16 values, which number the objects and the layers.
    video_object = 0x00,
    video_object_layer = 0x20,
    visual_object_sequence = 0xB0,
    user_data = 0xB2,
    group_of_vop = 0xB3,
    visual_object = 0xB5,
    vop = 0xB6,
};

/// Without the number of the object or layer.
constexpr StartCode StartCodeOf(common::Bytes unit) {
    if (unit[3] < 0x20) return StartCode::video_object;
    return unit[3] < 0x30 ? StartCode::video_object_layer : static_cast<StartCode>(unit[3]);
}

struct MPEG4HdrVisObjSeqStart : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);

    uint32_t profile_and_level_indication = 0;
};

struct MPEG4HdrVisObjStart : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);

    uint32_t visual_object_verid = 1;
    uint32_t visual_object_priority = 0;
    uint32_t visual_object_type = 0;
    bool video_signal_type = false;
    uint32_t video_format = 0;
    bool video_range = false;
    bool colour_description = false;
    uint32_t colour_primaries = 0;
    uint32_t transfer_characteristics = 0;
    uint32_t matrix_coefficients = 0;
};

struct MPEG4HdrVidObj : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);
};

struct MPEG4HdrUD : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);
};

struct MPEG4HdrGOV : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);

    uint8_t time_code_hours = 0;
    uint8_t time_code_minutes = 0;
    uint8_t time_code_seconds = 0;
    bool closed_gov = false;
    bool broken_link = false;
};

enum class Shape : uint8_t { rectangular = 0, binary = 1, binary_only = 2, grayscale = 3 };
enum class Sprite : uint8_t { off = 0, static_sprite = 1, gmc = 2 };

/// Keeps what describes the stream and what the syntax of a VOP depends on; the coding tools are stepped over.
struct MPEG4HdrVidObjLayer : SPL::BaseHeaderSimple {
    /// As aspect_ratio_info: par_width and par_height hold.
    static constexpr uint32_t kExtendedPar = 15;

    /// Without the visual object, a layer that states no version is of the first.
    bool Parse(common::Bytes unit, const MPEG4HdrVisObjStart* visual_object = nullptr);
    /// Frames per second; 0 unless the rate is fixed.
    double GetFrameRate() const;
    /// Bits per second; 0 without VBV parameters.
    double GetBitRate() const { return 400.0 * bit_rate; }

    bool random_accessible_vol = false;
    uint32_t video_object_type_indication = 0;
    uint32_t video_object_layer_verid = 1;
    uint32_t video_object_layer_priority = 0;
    uint32_t aspect_ratio_info = 0;
    uint32_t par_width = 0;
    uint32_t par_height = 0;
    uint32_t chroma_format = 0;
    bool low_delay = false;
    bool vbv_parameters = false;
    /// Both halves.
    uint32_t bit_rate = 0;
    Shape video_object_layer_shape = Shape::rectangular;
    uint32_t video_object_layer_shape_extension = 0;
    uint32_t vop_time_increment_resolution = 0;
    /// The width of a vop_time_increment.
    unsigned time_increment_bits = 0;
    bool fixed_vop_rate = false;
    uint32_t fixed_vop_time_increment = 0;
    /// Only a rectangular layer states a size.
    uint32_t video_object_layer_width = 320;
    uint32_t video_object_layer_height = 240;
    bool interlaced = false;
    Sprite sprite_enable = Sprite::off;
    bool newpred_enable = false;
    bool reduced_resolution_vop_enable = false;
    bool scalability = false;
    bool enhancement_type = false;

private:
    void ReadLayer(SPL::BitstreamReader& reader);
    void ReadFineGranularityLayer(SPL::BitstreamReader& reader);
    void ReadAspectRatio(SPL::BitstreamReader& reader);
    bool ReadControlParameters(SPL::BitstreamReader& reader);
    void ReadVbvParameters(SPL::BitstreamReader& reader);
    void ReadTiming(SPL::BitstreamReader& reader);
    void ReadSize(SPL::BitstreamReader& reader);
    void ReadCodingTools(SPL::BitstreamReader& reader);
    void ReadSprite(SPL::BitstreamReader& reader);
    void SkipQuantMatrices(SPL::BitstreamReader& reader) const;
    void ReadScalability(SPL::BitstreamReader& reader);
};

enum class VopType : uint8_t { i = 0, p = 1, b = 2, sprite = 3 };

struct MPEG4HdrVidObjPlane : SPL::BaseHeaderSimple {
    /// Invalid unless the layer is valid.
    bool Parse(common::Bytes unit, const MPEG4HdrVidObjLayer& layer);

    VopType vop_coding_type = VopType::i;
    /// In seconds.
    uint32_t modulo_time_base = 0;
    uint32_t vop_time_increment = 0;
    bool vop_coded = false;
    bool vop_rounding_type = false;
    bool vop_reduced_resolution = false;
    uint32_t vop_width = 0;
    uint32_t vop_height = 0;
    uint32_t intra_dc_vlc_thr = 0;
    bool top_field_first = false;
    bool alternate_vertical_scan_flag = false;

private:
    void ReadCodedVop(SPL::BitstreamReader& reader, const MPEG4HdrVidObjLayer& layer);
    void ReadShape(SPL::BitstreamReader& reader, const MPEG4HdrVidObjLayer& layer);
};

}  // namespace SPL_MPEG4
