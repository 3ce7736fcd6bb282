/*
 * Recognises AAC in a window of stream bytes, either as ADTS frames or as LOAS/LATM, and pairs a
 * processor with the audio consumer for that framing. Attach probes the bytes and fills in the
 * format from the header found, while Create works from a format that is already known. Describe
 * and SyncAudioStart read their results out of the shared probe_, so they depend on a successful
 * probe call just before them.
 */
#include "parser_manager/attachment/attachment.h"
#include "parser_manager/attachment/audio_format.h"
#include "parser_manager/consumers/audio.h"
#include "spl/aac/probe.h"

namespace parser_manager {
namespace {

using common::FormatCode;
using demux_mp2_CEventConsumerAAC = demux_mp2_CEventConsumerAudio<SPL_AAC::AACHdr, &SPL_AAC::AACHdr::GetFrameLength>;
using demux_mp2_CEventConsumerLATM =
    demux_mp2_CEventConsumerAudio<SPL_AAC::LOASAudioSyncStreamHdr, &SPL_AAC::LOASAudioSyncStreamHdr::GetFrameLength>;

class AACAttachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        // ADTS is tried first and LOAS only when it fails. The format is not written until one of
        // them succeeds, so an empty pair leaves it as it came.
        if (probe_.ProbeADTS(window, /*strict=*/true)) {
            Describe(format, FormatCode::aac_adts, probe_.adts_header);
            return Create(format);
        }
        if (!probe_.ProbeLOAS(window, /*strict=*/true)) return {};
        Describe(format, FormatCode::aac_latm, probe_.loas_header);
        return Wire(std::make_unique<SPL_AAC::LOASProcessor>(),
                    std::make_unique<demux_mp2_CEventConsumerLATM>(context_.lists));
    }

    /// A stream that is said to be LATM is always probed.
    ParserPair Create(const init_struct& format) override {
        // Attach gets past this test because Describe has already set aac_adts. For any other code
        // the pair is empty.
        if (format.format != FormatCode::aac_adts) return {};
        return Wire(std::make_unique<SPL_AAC::AACProcessor>(),
                    std::make_unique<demux_mp2_CEventConsumerAAC>(context_.lists));
    }

    std::optional<size_t> SyncAudioStart(common::Bytes window, const init_struct& format) override {
        // The probe would make do with two frames, but is surer with more.
        constexpr size_t kFramesAwaited = 5;
        // Waits until five frames of the described length fit: with frame_bytes at 400, nothing is
        // probed below 2000 bytes. A frame_bytes of 0 passes at once.
        if (window.size() < kFramesAwaited * format.frame_bytes) return std::nullopt;
        const bool found = format.format == FormatCode::aac_latm ? probe_.ProbeLOAS(window, /*strict=*/true)
                                                                 : probe_.ProbeADTS(window, /*strict=*/true);
        if (!found) return std::nullopt;
        return probe_.first_frame;
    }

private:
    // A template because the ADTS and LOAS headers are different types that share the getters used
    // here.
    template <typename Header>
    void Describe(init_struct& format, FormatCode code, const Header& header) const {
        format.SetConfig(probe_.GetHeaderBytes());
        DescribeDecodedFrame(format, header.GetSampleRate(), header.GetChannels(), header.GetSampleCount());
        format.frame_bytes = static_cast<uint32_t>(header.GetFrameLength());
        format.format = code;
    }

    SPL_AAC::AACStreamDescriptor probe_;
};

}  // namespace

Attachment AttachAAC(const AttachContext& context) {
    return std::make_unique<AACAttachment>(context);
}

}  // namespace parser_manager
