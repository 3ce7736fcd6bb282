/*
 * Recognises MPEG-4 video and describes it from two headers, the visual object sequence, which may
 * be absent, and the video object layer. Attach stores the header bytes, has Describe fill in the
 * format and gives its probe to MakePair. Create repeats the probe on the stored configuration, so
 * that a known format can be attached again without a window. MakePair loads the layer into the
 * parser and the consumer before it connects them.
 */
#include "parser_manager/consumers/mpeg4.h"

#include "parser_manager/attachment/aspect_ratio.h"
#include "parser_manager/attachment/attachment.h"
#include "parser_manager/attachment/stored_config.h"

namespace parser_manager {
namespace {

using namespace SPL_MPEG4;

/// What the stream's profile and level allow.
uint32_t MaxByteRate(const MPEG4HdrVisObjSeqStart& sequence) {
    constexpr uint32_t kWithoutProfile = 4'800'000;
    constexpr uint32_t kOfOtherLevels = 250'000;
    constexpr struct {
        uint8_t profile_and_level_indication;
        uint32_t byte_rate;
    } kLimits[] = {
        {0x01, 8'000},      {0x02, 16'000},     {0x03, 48'000},      {0x04, 500'000},     {0x05, 1'000'000},
        {0x08, 8'000},      {0x10, 16'000},     {0x11, 16'000},      {0x12, 32'000},      {0x1D, 16'000},
        {0x1E, 16'000},     {0x1F, 32'000},     {0x21, 48'000},      {0x33, 1'875'000},   {0x34, 4'800'000},
        {0x91, 8'000},      {0x92, 16'000},     {0x93, 48'000},      {0xA1, 96'000},      {0xA2, 187'500},
        {0xA3, 500'000},    {0xB1, 48'000},     {0xB3, 1'875'000},   {0xB4, 4'800'000},   {0xC1, 48'000},
        {0xE1, 22'500'000}, {0xE2, 75'000'000}, {0xE3, 112'500'000}, {0xE4, 225'000'000}, {0xE5, 11'250'000},
        {0xE6, 37'500'000}, {0xE7, 56'250'000}, {0xE8, 112'500'000}, {0xF0, 16'000},      {0xF1, 16'000},
        {0xF2, 48'000},     {0xF3, 96'000},     {0xF4, 375'000},     {0xF5, 1'000'000},   {0xF7, 187'500},
        {0xF8, 16'000},     {0xF9, 16'000},     {0xFA, 48'000},      {0xFB, 96'000},      {0xFC, 375'000},
        {0xFD, 1'000'000},
    };
    // Limits are in bytes per second. A stream without a sequence header gets the general limit,
    // while one whose indication is not in the table gets the lower kOfOtherLevels.
    if (!sequence.IsValid()) return kWithoutProfile;
    for (const auto& limit : kLimits)
        if (limit.profile_and_level_indication == sequence.profile_and_level_indication) return limit.byte_rate;
    return kOfOtherLevels;
}

Ratio SampleAspectRatio(const MPEG4HdrVidObjLayer& layer) {
    // With this code the layer carries its own sample width and height; other codes stand for a
    // ratio that is looked up.
    if (layer.aspect_ratio_info == MPEG4HdrVidObjLayer::kExtendedPar) return {layer.par_width, layer.par_height};
    return SampleAspectRatioOf(layer.aspect_ratio_info);
}

void Describe(const MPEG4HdrVisObjSeqStart& sequence, const MPEG4HdrVidObjLayer& layer, init_struct& format) {
    format.format = common::FormatCode::mpeg4_video;
    if (sequence.IsValid()) {
        // One byte holds both, the profile in the upper four bits: 0xF5 gives profile 15 and level
        // 5. Without a sequence header the two fields keep their earlier values.
        format.profile = sequence.profile_and_level_indication >> 4;
        format.level = sequence.profile_and_level_indication & 15;
    }
    // The layer's own rate is capped by the limit: 8'000'000 bits are 1'000'000 bytes per second,
    // but with indication 0xF4 the result is 375'000.
    format.byte_rate = std::min(common::truncated<uint32_t>(layer.GetBitRate() / 8), MaxByteRate(sequence));
    format.width = layer.video_object_layer_width;
    format.height = layer.video_object_layer_height;
    format.frame_rate = layer.GetFrameRate();
    format.interlaced = layer.interlaced;
    format.time_increment_resolution = layer.vop_time_increment_resolution;
    // Needs the width and height set above, since the display ratio is worked out from the picture
    // size and the shape of one sample.
    SetAspect(format, ComputeDisplayAspectRatio(format.width, format.height, SampleAspectRatio(layer)));
}

class MPEG4Attachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        if (!probe_.Probe(window)) return {};
        format.SetConfig(probe_.GetHeaderBytes());
        Describe(probe_.sequence, probe_.layer, format);
        return MakePair(probe_, format);
    }

    ParserPair Create(const init_struct& format) override {
        MPEG4StreamDescriptor probe;
        // A failed probe is not reported from here; the pair is made with what could be parsed.
        probe.Probe(TerminatedConfig(format));
        return MakePair(probe, format);
    }

private:
    ParserPair MakePair(const MPEG4StreamDescriptor& probe, const init_struct& format) {
        auto processor = std::make_unique<MPEG4Processor>();
        auto consumer = std::make_unique<demux_mp2_CEventConsumerMPEG4>(context_.lists);
        processor->GetParserConsumer().ImportVideoObjectLayer(probe);
        // Takes the frame rate from format and not from the probe, so Describe has to run before
        // MakePair in Attach.
        consumer->InitFromDescriptor(probe, format.frame_rate);
        return Wire(std::move(processor), std::move(consumer));
    }

    MPEG4StreamDescriptor probe_;
};

}  // namespace

Attachment AttachMPEG4(const AttachContext& context) {
    return std::make_unique<MPEG4Attachment>(context);
}

}  // namespace parser_manager
