// ISO/IEC 14496-2 6.2.3.
#include <algorithm>
#include <bit>
#include <iterator>

#include "spl/mpeg4/headers.h"

namespace SPL_MPEG4 {
namespace {

using SPL::BitstreamReader;

/// The last video_object_type_indication, whose layer has a syntax of its own.
constexpr uint32_t kFineGranularityScalable = 18;
/// Horizontal and vertical, each a numerator and a denominator.
constexpr unsigned kSamplingFactorBits = 4 * 5;

/// A load flag and its matrix, which a zero ends early.
void SkipQuantMatrix(BitstreamReader& reader) {
    if (!reader.ReadFlag()) return;
    for (int left = 64; left > 0 && reader.ReadBits(8) != 0 && reader.IsOk();) --left;
}

void SkipComplexityEstimationHeader(BitstreamReader& reader) {
    const auto skip_group = [&](unsigned flags) {
        if (!reader.ReadFlag()) reader.SkipBits(flags);  // the group's disable flag
    };
    const uint32_t estimation_method = reader.ReadBits(2);
    if (estimation_method > 1) return;
    skip_group(6);                              // shape
    skip_group(4);                              // texture, set 1
    reader.SkipBits(1);                         // marker_bit
    skip_group(4);                              // texture, set 2
    skip_group(6);                              // motion compensation
    reader.SkipBits(1);                         // marker_bit
    if (estimation_method == 1) skip_group(2);  // version 2
}

/// An enable flag, a load flag, and three runs of bits that each end with a zero.
void SkipFrequencyWeighting(BitstreamReader& reader) {
    if (!reader.ReadFlag() || !reader.ReadFlag()) return;
    for (int runs = 3; runs > 0 && reader.IsOk();)
        if (!reader.ReadFlag()) --runs;
}

}  // namespace

bool MPEG4HdrVidObjLayer::Parse(common::Bytes unit, const MPEG4HdrVisObjStart* visual_object) {
    *this = {};
    if (visual_object) video_object_layer_verid = visual_object->visual_object_verid;
    BitstreamReader reader(unit);
    reader.Require(reader.ReadBits(24) == 1);
    reader.Require(reader.ReadBits(4) << 4 == static_cast<uint8_t>(StartCode::video_object_layer));
    reader.SkipBits(4);  // video_object_layer_id
    random_accessible_vol = reader.ReadFlag();
    video_object_type_indication = reader.ReadBits(8);
    if (!reader.Require(video_object_type_indication <= kFineGranularityScalable)) return Conclude(reader);
    if (video_object_type_indication == kFineGranularityScalable) {
        ReadFineGranularityLayer(reader);
    } else {
        ReadLayer(reader);
    }
    return Conclude(reader);
}

double MPEG4HdrVidObjLayer::GetFrameRate() const {
    return fixed_vop_time_increment != 0 ? 1.0 * vop_time_increment_resolution / fixed_vop_time_increment : 0;
}

void MPEG4HdrVidObjLayer::ReadLayer(BitstreamReader& reader) {
    if (reader.ReadFlag()) {  // is_object_layer_identifier
        video_object_layer_verid = reader.ReadBits(4);
        video_object_layer_priority = reader.ReadBits(3);
    }
    ReadAspectRatio(reader);
    if (ReadControlParameters(reader)) ReadVbvParameters(reader);
    video_object_layer_shape = static_cast<Shape>(reader.ReadBits(2));
    if (video_object_layer_shape == Shape::grayscale && video_object_layer_verid != 1)
        video_object_layer_shape_extension = reader.ReadBits(4);
    ReadTiming(reader);

    if (video_object_layer_shape == Shape::binary_only) {
        scalability = video_object_layer_verid != 1 && reader.ReadFlag();
        if (scalability) reader.SkipBits(4 + kSamplingFactorBits);  // ref_layer_id first
        reader.SkipBits(1);                                         // resync_marker_disable
        return;
    }
    if (video_object_layer_shape == Shape::rectangular) ReadSize(reader);
    interlaced = reader.ReadFlag();
    ReadCodingTools(reader);
    ReadScalability(reader);
}

void MPEG4HdrVidObjLayer::ReadFineGranularityLayer(BitstreamReader& reader) {
    const uint32_t fgs_layer_type = reader.ReadBits(2);
    const bool has_quality_layer = (fgs_layer_type & 1) != 0;
    const bool has_temporal_layer = (fgs_layer_type & 2) != 0;
    video_object_layer_priority = reader.ReadBits(3);
    ReadAspectRatio(reader);
    ReadControlParameters(reader);
    ReadTiming(reader);
    ReadSize(reader);
    interlaced = reader.ReadFlag();
    if (has_temporal_layer) reader.SkipBits(4);  // fgs_ref_layer_id
    if (has_quality_layer) SkipFrequencyWeighting(reader);
    if (has_temporal_layer) SkipFrequencyWeighting(reader);
    reader.SkipBits(2);  // quarter_sample, fgs_resync_marker_disable
}

void MPEG4HdrVidObjLayer::ReadAspectRatio(BitstreamReader& reader) {
    aspect_ratio_info = reader.ReadBits(4);
    if (aspect_ratio_info != kExtendedPar) return;
    par_width = reader.ReadBits(8);
    par_height = reader.ReadBits(8);
}

/// Answers whether there are any.
bool MPEG4HdrVidObjLayer::ReadControlParameters(BitstreamReader& reader) {
    if (!reader.ReadFlag()) return false;
    chroma_format = reader.ReadBits(2);
    low_delay = reader.ReadFlag();
    return true;
}

void MPEG4HdrVidObjLayer::ReadVbvParameters(BitstreamReader& reader) {
    vbv_parameters = reader.ReadFlag();
    if (!vbv_parameters) return;
    bit_rate = reader.ReadBits(15) << 15;
    reader.SkipBits(1);  // marker_bit
    bit_rate |= reader.ReadBits(15);
    reader.SkipBits(1 + 15 + 1 + 3);   // vbv_buffer_size, with marker bits
    reader.SkipBits(11 + 1 + 15 + 1);  // vbv_occupancy, likewise
}

void MPEG4HdrVidObjLayer::ReadTiming(BitstreamReader& reader) {
    reader.Require(reader.ReadFlag());  // marker_bit
    vop_time_increment_resolution = reader.ReadBits(16);
    if (!reader.Require(reader.ReadFlag() && vop_time_increment_resolution != 0)) return;  // marker_bit
    time_increment_bits = std::max<unsigned>(std::bit_width(vop_time_increment_resolution - 1), 1);
    fixed_vop_rate = reader.ReadFlag();
    if (fixed_vop_rate) fixed_vop_time_increment = reader.ReadBits(time_increment_bits);
}

void MPEG4HdrVidObjLayer::ReadSize(BitstreamReader& reader) {
    reader.Require(reader.ReadFlag());  // marker_bit
    video_object_layer_width = reader.ReadBits(13);
    reader.Require(reader.ReadFlag());  // marker_bit
    video_object_layer_height = reader.ReadBits(13);
    reader.Require(reader.ReadFlag());  // marker_bit
}

void MPEG4HdrVidObjLayer::ReadCodingTools(BitstreamReader& reader) {
    const bool is_version_1 = video_object_layer_verid == 1;
    reader.SkipBits(1);  // obmc_disable
    ReadSprite(reader);
    if (!is_version_1 && video_object_layer_shape != Shape::rectangular) reader.SkipBits(1);  // sadct_disable
    if (reader.ReadFlag()) reader.SkipBits(4 + 4);  // quant_precision, bits_per_pixel
    // no_gray_quant_update, composition_method, linear_composition
    if (video_object_layer_shape == Shape::grayscale) reader.SkipBits(3);
    if (reader.ReadFlag()) SkipQuantMatrices(reader);  // quant_type
    if (!is_version_1) reader.SkipBits(1);             // quarter_sample
    if (!reader.ReadFlag()) SkipComplexityEstimationHeader(reader);
    reader.SkipBits(1);                         // resync_marker_disable
    if (reader.ReadFlag()) reader.SkipBits(1);  // data_partitioned, reversible_vlc
    if (is_version_1) return;
    newpred_enable = reader.ReadFlag();
    if (newpred_enable) reader.SkipBits(2 + 1);  // requested_upstream_message_type, newpred_segment_type
    reduced_resolution_vop_enable = reader.ReadFlag();
}

void MPEG4HdrVidObjLayer::ReadSprite(BitstreamReader& reader) {
    sprite_enable = static_cast<Sprite>(reader.ReadBits(video_object_layer_verid == 1 ? 1 : 2));
    const bool is_static = sprite_enable == Sprite::static_sprite;
    if (!is_static && sprite_enable != Sprite::gmc) return;
    if (is_static) reader.SkipBits(4 * (13 + 1));  // the size and the corner, with marker bits
    reader.SkipBits(6 + 2 + 1);                    // the warping points, their accuracy, sprite_brightness_change
    if (is_static) reader.SkipBits(1);             // low_latency_sprite_enable
}

/// An intra and a non-intra matrix for the texture, and for each auxiliary component of a grayscale shape.
void MPEG4HdrVidObjLayer::SkipQuantMatrices(BitstreamReader& reader) const {
    constexpr uint8_t kAuxCompCount[] = {1, 1, 2, 2, 3, 1, 2, 1, 1, 2, 3, 2, 3};
    int components = 1;
    if (video_object_layer_shape == Shape::grayscale && video_object_layer_shape_extension < std::size(kAuxCompCount))
        components += kAuxCompCount[video_object_layer_shape_extension];
    for (int matrices = 2 * components; matrices > 0; --matrices) SkipQuantMatrix(reader);
}

void MPEG4HdrVidObjLayer::ReadScalability(BitstreamReader& reader) {
    scalability = reader.ReadFlag();
    if (!scalability) return;
    const bool hierarchy_type = reader.ReadFlag();
    reader.SkipBits(4 + 1 + kSamplingFactorBits);  // ref_layer_id and ref_layer_sampling_direc first
    enhancement_type = reader.ReadFlag();
    if (video_object_layer_shape == Shape::binary && !hierarchy_type)
        reader.SkipBits(2 + kSamplingFactorBits);  // use_ref_shape and use_ref_texture first
}

}  // namespace SPL_MPEG4
