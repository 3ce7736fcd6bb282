/*
 * Parses the headers of MPEG-4 Visual units, one Parse for each kind of unit. Each first checks
 * the start code, then reads fields in stream order and leaves the verdict to Conclude. A VOP
 * cannot be read alone: its field widths and optional parts come from the video object layer
 * passed in, which has to be parsed beforehand.
 */
#include "spl/mpeg4/headers.h"

#include <algorithm>

#include "common/stream_codes.h"

namespace SPL_MPEG4 {
namespace {

using common::Bytes;
using SPL::BitstreamReader;
using SPL::EnterUnit;

}  // namespace

bool MPEG4HdrVisObjSeqStart::Parse(Bytes unit) {
    BitstreamReader reader = EnterUnit(unit, StartCode::visual_object_sequence);
    profile_and_level_indication = reader.ReadBits(8);
    return Conclude(reader);
}

bool MPEG4HdrVisObjStart::Parse(Bytes unit) {
    constexpr uint32_t kVideo = 1;
    constexpr uint32_t kStillTexture = 2;

    *this = {};
    BitstreamReader reader = EnterUnit(unit, StartCode::visual_object);
    if (reader.ReadFlag()) {  // is_visual_object_identifier
        visual_object_verid = reader.ReadBits(4);
        visual_object_priority = reader.ReadBits(3);
    }
    visual_object_type = reader.ReadBits(4);
    // For other object types the bit is not in the stream, and the flag is false without a read.
    video_signal_type = common::is_one_of(visual_object_type, kVideo, kStillTexture) && reader.ReadFlag();
    if (video_signal_type) {
        video_format = reader.ReadBits(3);
        video_range = reader.ReadFlag();
        colour_description = reader.ReadFlag();
    }
    // Without a video signal type this is still false from the reset, so the test needs no
    // nesting.
    if (colour_description) {
        colour_primaries = reader.ReadBits(8);
        transfer_characteristics = reader.ReadBits(8);
        matrix_coefficients = reader.ReadBits(8);
    }
    return Conclude(reader);
}

bool MPEG4HdrVidObj::Parse(Bytes unit) {
    BitstreamReader reader(unit);
    reader.Require(reader.ReadBits(24) == 1);
    // Video objects own a whole range of start codes, all those below the video object layer's, so
    // the check is for a range and not for one code.
    reader.Require(reader.ReadBits(8) < static_cast<uint8_t>(StartCode::video_object_layer));
    return Conclude(reader);
}

bool MPEG4HdrUD::Parse(Bytes unit) {
    // Only the start code is checked; the user data itself is not read.
    return Conclude(EnterUnit(unit, StartCode::user_data));
}

bool MPEG4HdrGOV::Parse(Bytes unit) {
    BitstreamReader reader = EnterUnit(unit, StartCode::group_of_vop);
    time_code_hours = reader.ReadBits(5);
    time_code_minutes = reader.ReadBits(6);
    reader.Require(reader.ReadFlag());  // marker_bit
    time_code_seconds = reader.ReadBits(6);
    closed_gov = reader.ReadFlag();
    broken_link = reader.ReadFlag();
    return Conclude(reader);
}

bool MPEG4HdrVidObjPlane::Parse(Bytes unit, const MPEG4HdrVidObjLayer& layer) {
    *this = {};
    BitstreamReader reader = EnterUnit(unit, StartCode::vop);
    // An invalid layer fails the parse, as its time_increment_bits and flags would misplace the
    // fields that follow.
    reader.Require(layer.IsValid());
    vop_coding_type = static_cast<VopType>(reader.ReadBits(2));
    while (reader.ReadFlag() && reader.IsOk()) ++modulo_time_base;
    // The loop has already consumed the 0 that ends the run of ones: bits 110 leave
    // modulo_time_base at 2, and the marker comes next.
    reader.Require(reader.ReadFlag());  // marker_bit
    vop_time_increment = reader.ReadBits(layer.time_increment_bits);
    reader.Require(reader.ReadFlag());  // marker_bit
    vop_coded = reader.ReadFlag();
    // A VOP that is not coded ends here, and the remaining fields keep the defaults from the
    // reset.
    if (vop_coded) ReadCodedVop(reader, layer);
    return Conclude(reader);
}

void MPEG4HdrVidObjPlane::ReadCodedVop(BitstreamReader& reader, const MPEG4HdrVidObjLayer& layer) {
    const Shape shape = layer.video_object_layer_shape;
    if (layer.newpred_enable) {
        // The id is 3 bits longer than the time increment, up to 15: 5 bits give 8, and 14 give 15
        // rather than 17.
        const unsigned id_bits = std::min(layer.time_increment_bits + 3, 15U);
        reader.SkipBits(id_bits);                             // vop_id
        if (reader.ReadFlag()) reader.SkipBits(id_bits + 1);  // vop_id_for_prediction, marker_bit
    }
    const bool is_predicted =
        vop_coding_type == VopType::p || (vop_coding_type == VopType::sprite && layer.sprite_enable == Sprite::gmc);
    // The bit exists only for P-VOPs and for sprite VOPs with global motion compensation; reading
    // it for others would shift everything after it.
    if (shape != Shape::binary_only && is_predicted) vop_rounding_type = reader.ReadFlag();
    if (shape != Shape::rectangular) {
        ReadShape(reader, layer);
    } else if (layer.reduced_resolution_vop_enable && vop_coding_type <= VopType::p) {
        vop_reduced_resolution = reader.ReadFlag();
    }
    // A binary-only shape has no texture, so the fields below are absent. Its shape fields had to
    // be read before this return.
    if (shape == Shape::binary_only) return;

    // A complexity estimate would come first, and then these are wrong. No unit's description depends on them.
    intra_dc_vlc_thr = reader.ReadBits(3);
    if (layer.interlaced) {
        top_field_first = reader.ReadFlag();
        alternate_vertical_scan_flag = reader.ReadFlag();
    }
}

void MPEG4HdrVidObjPlane::ReadShape(BitstreamReader& reader, const MPEG4HdrVidObjLayer& layer) {
    // An intra VOP of a static sprite carries no size or position of its own.
    if (layer.sprite_enable != Sprite::static_sprite || vop_coding_type != VopType::i) {
        vop_width = reader.ReadBits(13);
        reader.SkipBits(1);  // marker_bit
        vop_height = reader.ReadBits(13);
        // This makes 29 bits: the marker after the height, then two 13-bit references, each with a
        // marker behind it.
        reader.SkipBits(1 + 2 * (13 + 1));  // the spatial references, between marker bits
    }
    if (layer.enhancement_type) reader.SkipBits(1);  // background_composition
    reader.SkipBits(1);                              // change_conv_ratio_disable
    if (reader.ReadFlag()) reader.SkipBits(8);       // vop_constant_alpha_value
}

}  // namespace SPL_MPEG4
