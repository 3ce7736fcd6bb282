/*
 * Recognises H.264, with or without a second view, and turns its sequence parameter set into the
 * fields of init_struct. Attach probes the window, looks for a second view if the settings ask for
 * one, has Describe fill in the format and passes the probe to MakePair. Create comes to MakePair
 * with a probe of its own, run over the stored configuration. Within Describe the order matters,
 * as the size feeds both the aspect ratio and the intra class.
 */
#include "parser_manager/consumers/h264.h"

#include "parser_manager/attachment/aspect_ratio.h"
#include "parser_manager/attachment/attachment.h"
#include "parser_manager/attachment/bit_rate.h"
#include "spl/h264/parser.h"

namespace parser_manager {
namespace {

using namespace SPL_H264;
using common::FormatCode;

// ITU-T H.264 7.4.2.1.1. What is cropped at the left and at the top still counts as part of the picture.
void DescribeSize(const H264HdrSeqParSet& sps, init_struct& format) {
    constexpr uint32_t kMacroblockSize = 16;

    const uint32_t field_count = sps.frame_mbs_only_flag ? 1 : 2;
    format.width = (sps.pic_width_in_mbs_minus1 + 1) * kMacroblockSize;
    // Map units cover two fields' worth of lines unless the stream has frame macroblocks only: 33
    // with field_count 2 gives 34 * 16 * 2 = 1088 lines.
    format.height = (sps.pic_height_in_map_units_minus1 + 1) * kMacroblockSize * field_count;

    const ChromaFormat chroma = sps.chroma_format_idc;
    const uint32_t unit_x = common::is_one_of(chroma, ChromaFormat::yuv420, ChromaFormat::yuv422) ? 2 : 1;
    // Crop offsets count chroma samples, and field pairs in interlaced streams. For 4:2:0 with
    // fields the unit is 2 * 2 = 4 lines, so a bottom offset of 2 takes 8 lines from 1088 and
    // leaves 1080.
    const uint32_t unit_y = (chroma == ChromaFormat::yuv420 ? 2 : 1) * field_count;
    // Cropping that would leave no picture is ignored in both directions. The sums are taken in 64
    // bits because large offsets could wrap in 32 and pass the test.
    if ((uint64_t{sps.frame_crop_left_offset} + sps.frame_crop_right_offset) * unit_x >= format.width ||
        (uint64_t{sps.frame_crop_top_offset} + sps.frame_crop_bottom_offset) * unit_y >= format.height)
        return;
    format.width -= sps.frame_crop_right_offset * unit_x;
    format.height -= sps.frame_crop_bottom_offset * unit_y;
}

/// Whether the identifier says that the coded picture has half the lines of the one that is shown.
bool IsHalfHeight(const Umid& umid) {
    constexpr size_t kPictureFormatByte = 13;
    // The top three bits decide, so bytes from 0xC0 to 0xDF match.
    return umid[kPictureFormatByte] >> 5 == 0b110;
}

/// 1 and 2 for the classes 50 and 100 of AVC-Intra, otherwise 0.
uint8_t IntraClassOf(const H264HdrSeqParSet& sps, const init_struct& format) {
    const bool is_intra_only = sps.constraint_set_flag[3];
    if (!is_intra_only) return 0;
    const auto is = [&](uint32_t width, uint32_t height, uint32_t level) {
        return format.width == width && format.height == height && sps.level_idc == level;
    };
    if (sps.profile_idc == Profile::high_10 && (is(960, 720, 32) || is(1440, 1080, 40))) return 1;
    const bool is_10_bit_422 = sps.chroma_format_idc == ChromaFormat::yuv422 && sps.bit_depth_luma_minus8 == 2 &&
                               sps.bit_depth_chroma_minus8 == 2;
    // Class 100 is told by profile, level and sample format; unlike class 50 it does not depend on
    // the picture size.
    return sps.profile_idc == Profile::high_422 && sps.level_idc == 41 && is_10_bit_422 ? 2 : 0;
}

void Describe(const H264StreamDescriptor& probe, init_struct& format) {
    const H264HdrSeqParSet& sps = probe.sps;
    format.format = sps.nal_unit_type == NalType::subset_sps ? FormatCode::h264_dependent_view : FormatCode::h264;
    format.SetConfig(probe.GetHeaderBytes());
    format.profile = static_cast<uint32_t>(sps.profile_idc);
    format.level = sps.level_idc;
    format.interlaced = !sps.frame_mbs_only_flag;
    // True when the probed slice is a top field. A slice of a whole frame gives false, even in an
    // interlaced stream.
    format.top_field_first = probe.slice.field_pic_flag && !probe.slice.bottom_field_flag;
    format.frame_rate = sps.vui.GetFrameRate();
    format.frame_rate_is_nominal = !sps.vui.fixed_frame_rate_flag;
    format.num_units_in_tick = sps.vui.num_units_in_tick;
    DescribeSize(sps, format);
    // The first buffer counts. A bit_rate_value_minus1 of 9999 with scale 0 is 10000 << 6 = 640000
    // bits, or 80000 bytes, per second. Without these parameters byte_rate stays as it was.
    if (const HrdParameters& hrd = sps.vui.nal_hrd; hrd.present) SetBitRate(format, hrd.cpb[0], hrd.bit_rate_scale);
    SetAspect(format, ComputeDisplayAspectRatio(format.width, format.height, SampleAspectRatioOf(sps.vui)));
    if (probe.sei.umid && IsHalfHeight(*probe.sei.umid)) {
        // Height and aspect_y double together to keep the shape right: 1920 x 540 with square
        // samples came out as 32:9, and becomes 1920 x 1080 with 32:18, which is 16:9.
        format.height *= 2;
        format.aspect_y *= 2;
    }
    // Comes last because it compares the final size: 1440 x 540 has to be doubled to 1080 lines
    // before it can match.
    format.avc_intra_class = IntraClassOf(sps, format);
}

class H264Attachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        if (!probe_.Probe(window, /*strict=*/true)) return {};
        const bool has_views = context_.settings.es_input && context_.settings.stream_type == common::StreamType::mvc;
        const H264StreamDescriptor* views = has_views ? ProbeSecondView(window) : nullptr;
        // While the second view is wanted but not found, the stream is not accepted as plain
        // H.264, and a longer window can still show it.
        if (has_views && !views) return {};

        Describe(probe_, format);
        // A stream whose first set is itself a subset set stays a dependent view. Otherwise
        // num_views_minus1 = 1 gives 2 views.
        if (format.format == FormatCode::h264 && views && views->subset_sps.IsValid()) {
            format.format = FormatCode::h264_mvc;
            format.view_count = views->subset_sps.num_views_minus1 + 1;
        }
        return MakePair(probe_, format);
    }

    ParserPair Create(const init_struct& format) override {
        // The configuration has no slice for the probe to be satisfied with, but its sets are parsed all the same.
        H264StreamDescriptor probe;
        probe.Probe(format.Config(), /*strict=*/true);
        return MakePair(probe, format);
    }

private:
    /// The probe that has got as far as the second view, or null.
    const H264StreamDescriptor* ProbeSecondView(common::Bytes window) {
        if (probe_.subset_sps.IsValid()) return &probe_;
        // Starts behind the sync code of the set that probe_ found, so that the second probe does
        // not settle on the same one.
        const common::Bytes rest = window.subspan(probe_.GetSpsOffset() + H264Parser::kSyncLength);
        return second_probe_.Probe(rest, /*strict=*/true) ? &second_probe_ : nullptr;
    }

    ParserPair MakePair(const H264StreamDescriptor& probe, const init_struct& format) {
        auto consumer =
            std::make_unique<demux_mp2_CEventConsumerH264>(context_.lists, format.format == FormatCode::h264_mvc);
        // In Create the probe is a local variable, so neither the consumer nor the parser may hold
        // a reference to it after this method returns.
        consumer->InitFromDescriptor(probe, format.frame_rate);
        auto processor = std::make_unique<H264Processor>();
        processor->GetParserConsumer().ImportParameterSets(probe);
        return Wire(std::move(processor), std::move(consumer));
    }

    H264StreamDescriptor probe_;
    H264StreamDescriptor second_probe_;
};

}  // namespace

Attachment AttachH264(const AttachContext& context) {
    return std::make_unique<H264Attachment>(context);
}

}  // namespace parser_manager
