/*
 * Recognises AC-3 and E-AC-3 and wires one processor and consumer type for both, which is why
 * Create can ignore the format it is given. Attach and SyncAudioStart each run a strict probe and
 * then read its results from probe_.
 */
#include "parser_manager/consumers/ac3.h"

#include "parser_manager/attachment/attachment.h"
#include "parser_manager/attachment/audio_format.h"

namespace parser_manager {
namespace {

class AC3Attachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        if (!probe_.Probe(window, /*strict=*/true)) return {};
        // Takes the channel count of the probe, not that of its header as the AES3 bursts do.
        DescribeAC3(format, probe_, probe_.channels);
        format.frame_bytes = probe_.frame_size;
        format.ac3_extension_flag = probe_.is_core_with_dependents;
        format.format = probe_.header.IsEAC3() ? common::FormatCode::eac3 : common::FormatCode::ac3;
        return Create(format);
    }

    ParserPair Create(const init_struct& /*format*/) override {
        return Wire(std::make_unique<SPL_AC3::AC3Processor>(),
                    std::make_unique<demux_mp2_CEventConsumerAC3>(context_.lists));
    }

    std::optional<size_t> SyncAudioStart(common::Bytes window, const init_struct& /*format*/) override {
        // No minimum window is asked for here; a failed probe gives nullopt, which is distinct
        // from a frame found at offset 0.
        if (!probe_.Probe(window, /*strict=*/true)) return std::nullopt;
        return probe_.first_frame;
    }

private:
    SPL_AC3::AC3StreamDescriptor probe_;
};

}  // namespace

Attachment AttachAC3(const AttachContext& context) {
    return std::make_unique<AC3Attachment>(context);
}

}  // namespace parser_manager
