/*
 * Recognises MPEG audio and describes it from the frame header that the probe found. Attach and
 * AttachAtEnd differ in the probe they run and share Describe, which stores the header, fills in
 * the format and calls Create. SyncAudioStart tells how much of the window lies before the first
 * frame.
 */
#include "parser_manager/attachment/attachment.h"
#include "parser_manager/attachment/audio_format.h"
#include "parser_manager/consumers/audio.h"
#include "spl/aes/probe.h"

namespace parser_manager {
namespace {

using common::FormatCode;
using SPL_AES::AESHdr;
using demux_mp2_CEventConsumerAES = demux_mp2_CEventConsumerAudio<AESHdr>;

class MPEGAudioAttachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        return probe_.Probe(window, /*strict=*/true) ? Describe(format) : ParserPair{};
    }

    ParserPair AttachAtEnd(common::Bytes window, init_struct& format) override {
        return probe_.ProbeShortStream(window) ? Describe(format) : ParserPair{};
    }

    // Nothing is read from the format, so a pair is made even where Describe has set the code to
    // unknown.
    ParserPair Create(const init_struct& /*format*/) override {
        return Wire(std::make_unique<SPL_AES::AESProcessor>(),
                    std::make_unique<demux_mp2_CEventConsumerAES>(context_.lists));
    }

    std::optional<size_t> SyncAudioStart(common::Bytes window, const init_struct& /*format*/) override {
        // Probes again because the pair may have come from Create, which leaves probe_ untouched.
        // A failure means that the start is not clear yet.
        if (!probe_.Probe(window, /*strict=*/true)) return std::nullopt;
        // With the first frame at offset 100, the 100 bytes before it are kept from the parser.
        return probe_.first_frame;
    }

private:
    ParserPair Describe(init_struct& format) {
        const AESHdr& header = probe_.header;
        format.SetConfig(probe_.GetHeaderBytes());
        DescribeMpegAudio(format, header);
        format.frame_bytes = header.frame_size();
        // The lowest sample rates have no format code. Their frames are delivered without a format being announced.
        format.format = header.version() == AESHdr::Version::mpeg1   ? FormatCode::mpeg1_audio
                        : header.version() == AESHdr::Version::mpeg2 ? FormatCode::mpeg2_audio
                                                                     : FormatCode::unknown;
        return Create(format);
    }

    SPL_AES::AESStreamDescriptor probe_;
};

}  // namespace

Attachment AttachMPEGAudio(const AttachContext& context) {
    return std::make_unique<MPEGAudioAttachment>(context);
}

}  // namespace parser_manager
