/*
 * Recognises HEVC and describes it from its parameter sets: profile and level come from the video
 * set, size, timing and aspect from the sequence set. Attach and Create both end in MakePair,
 * which prepares parser and consumer from one probe before it wires them. Attach uses the probe
 * that saw the window, Create one that has parsed the stored configuration.
 */
#include "parser_manager/consumers/hevc.h"

#include "parser_manager/attachment/aspect_ratio.h"
#include "parser_manager/attachment/attachment.h"
#include "parser_manager/attachment/bit_rate.h"

namespace parser_manager {
namespace {

using namespace SPL_HEVC;

void DescribeVui(const Vui& vui, init_struct& format) {
    format.frame_rate = vui.GetFrameRate();
    format.num_units_in_tick = vui.vui_num_units_in_tick;
    // Reads width and height from format, so the caller must have set them.
    SetAspect(format, ComputeDisplayAspectRatio(format.width, format.height, SampleAspectRatioOf(vui)));
    // The rate is that of the first buffer of the first sub-layer; without NAL parameters
    // byte_rate is left alone.
    if (vui.hrd.nal_hrd_parameters_present_flag)
        SetBitRate(format, vui.hrd.sub_layers[0].nal[0], vui.hrd.bit_rate_scale);
}

class HEVCAttachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        if (!probe_.Probe(window, /*strict=*/false)) return {};
        const hevc_profile_tier_level_t& profile = probe_.GetVps()->profile_tier_level;
        const PictureSize size = probe_.GetSps()->GetCroppedSize();
        format.format = common::FormatCode::hevc;
        format.SetConfig(probe_.GetHeaderBytes());
        format.profile = profile.general_profile_idc;
        format.level = profile.general_level_idc;
        // The interlaced flag must stand alone: with both flags set, or neither, the stream counts
        // as progressive.
        format.interlaced = !profile.general_progressive_source_flag && profile.general_interlaced_source_flag;
        format.width = size.width;
        format.height = size.height;
        DescribeVui(probe_.GetSps()->vui, format);
        return MakePair(probe_, format);
    }

    ParserPair Create(const init_struct& format) override {
        HEVCStreamDescriptor probe;
        // The result is not looked at, as MakePair works with whatever sets were parsed.
        probe.Probe(format.Config(), /*strict=*/true);
        return MakePair(probe, format);
    }

private:
    ParserPair MakePair(const HEVCStreamDescriptor& probe, const init_struct& format) {
        auto processor = std::make_unique<HEVCProcessor>();
        processor->GetParserConsumer().ImportParameterSets(probe);
        auto consumer = std::make_unique<demux_mp2_CEventConsumerHEVC>(context_.lists);
        consumer->InitFromDescriptor(probe, format.frame_rate);
        return Wire(std::move(processor), std::move(consumer));
    }

    HEVCStreamDescriptor probe_;
};

}  // namespace

Attachment AttachHEVC(const AttachContext& context) {
    return std::make_unique<HEVCAttachment>(context);
}

}  // namespace parser_manager
