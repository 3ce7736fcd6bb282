/*
 * Decides whether a stream is plain DTS or DTS-HD and builds the matching parser and consumer.
 * Attach and AttachAtEnd put the window to the HD probe, each in its own way, and hand the result
 * to Decide, which runs the core probe and weighs the two. The winner's header goes into format
 * together with dts_framing. Create goes by that field, so it can make the same pair later without
 * a window.
 */
#include "parser_manager/consumers/dts.h"

#include "parser_manager/attachment/attachment.h"
#include "parser_manager/attachment/audio_format.h"
#include "spl/dts/probe.h"

namespace parser_manager {
namespace {

using namespace SPL_DTS;

/// The last substream that states its channels states those of the whole frame.
uint32_t CountChannels(const DTSHDFrame& frame) {
    // A nonzero LFF adds one channel: a core with 5 counts 6, and a valid substream that states 8
    // then makes it 8. With neither a valid core nor such a substream the count is 0.
    uint32_t channels = frame.core.IsValid() ? frame.core.GetChannels() + (frame.core.LFF != 0 ? 1 : 0) : 0;
    for (const DTSHDSubStreamHeader& substream : frame.substreams)
        if (substream.IsValid() && substream.GetChannels() != 0) channels = substream.GetChannels();
    return channels;
}

void Describe(const DTSHDFrame& frame, init_struct& format) {
    DescribeDecodedFrame(format, frame.GetSampleRate(), CountChannels(frame), frame.GetSampleCount(),
                         static_cast<uint8_t>(frame.GetBitsPerSample()));
    format.byte_rate = frame.GetBitRate() / 8;
    format.frame_bytes = static_cast<uint32_t>(frame.GetFrameSize());
    format.format = common::FormatCode::dts;
}

class DTSAttachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        return Decide(window, hd_probe_.Probe(window, /*strict=*/true), format);
    }

    ParserPair AttachAtEnd(common::Bytes window, init_struct& format) override {
        return Decide(window, hd_probe_.ProbeShortStream(window), format);
    }

    ParserPair Create(const init_struct& format) override {
        switch (format.dts_framing) {
            case DtsFraming::core:
                return Wire(std::make_unique<DTSProcessor>(),
                            std::make_unique<demux_mp2_CEventConsumerDTS>(context_.lists, context_.settings.host));
            case DtsFraming::hd:
                // This consumer is built from the stored configuration, so SetConfig has to come
                // before Create.
                return Wire(std::make_unique<DTSHDProcessor>(),
                            std::make_unique<demux_mp2_CEventConsumerDTS_HD>(context_.lists, format.Config()));
            default: return {};
        }
    }

private:
    /// `is_hd`: the DTS-HD probe holds.
    ParserPair Decide(common::Bytes window, bool is_hd, init_struct& format) {
        // Where both probes hold, the one that a shorter window would have satisfied decides.
        if (core_probe_.Probe(window, /*strict=*/true) &&
            (!is_hd || core_probe_.GetChainEnd() <= hd_probe_.GetChainEnd())) {
            // The core wins a tie as well: chains that end at 4096 and 6000 choose it, and so do
            // two that end at 4096. Its header is wrapped in a frame so that one Describe serves
            // both framings.
            DTSHDFrame core_only;
            core_only.core = core_probe_.header;
            Describe(core_only, format);
            format.SetConfig(core_probe_.GetHeaderBytes());
            format.dts_framing = DtsFraming::core;
        } else if (is_hd) {
            Describe(hd_probe_.frame, format);
            format.SetConfig(hd_probe_.GetHeaderBytes());
            format.dts_framing = DtsFraming::hd;
        }
        // A dts_framing other than core and hd gives an empty pair, which means that the stream
        // was not recognised.
        return Create(format);
    }

    DTSStreamDescriptor core_probe_;
    DTSHDStreamDescriptor hd_probe_;
};

}  // namespace

Attachment AttachDTS(const AttachContext& context) {
    return std::make_unique<DTSAttachment>(context);
}

}  // namespace parser_manager
