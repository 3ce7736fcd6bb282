// Gives a stream the parser and the consumer of its format.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "parser_manager/consumers/base.h"
#include "parser_manager/settings.h"
#include "spl/base/processor.h"

namespace parser_manager {

/// A processor and the consumer that listens to it. Formats that need no parser have only the consumer.
struct ParserPair {
    std::unique_ptr<SPL::ParserProcessorBase> processor;
    std::unique_ptr<demux_mp2_CEventConsumerBase> consumer;

    explicit operator bool() const { return consumer != nullptr; }
};

template <typename Processor, typename Consumer>
ParserPair Wire(std::unique_ptr<Processor> processor, std::unique_ptr<Consumer> consumer) {
    processor->GetStream().AddListener(*consumer);
    return {std::move(processor), std::move(consumer)};
}

/// What an attachment may know about its stream. Both outlive it.
struct AttachContext {
    const parser_manager_settings_struct& settings;
    SideLists& lists;
};

/// One format's way to a ParserPair. An attachment owns that format's probe, and is replaced whenever the stream
/// starts over, so every window that it sees begins with the bytes of the one before.
class FormatAttachment {
public:
    explicit FormatAttachment(const AttachContext& context) : context_(context) {}
    virtual ~FormatAttachment() = default;

    /// Probes the window. When it is of this format, fills in `format` and returns the pair; otherwise none.
    virtual ParserPair Attach(common::Bytes window, init_struct& format) = 0;
    /// A last try on a stream that has ended before Attach had seen enough of it.
    virtual ParserPair AttachAtEnd(common::Bytes /*window*/, init_struct& /*format*/) { return {}; }
    /// The pair for a format that Attach found earlier, or none when it has to be probed again.
    virtual ParserPair Create(const init_struct& format) = 0;
    /// How many bytes at the start of the stream the parser must not see; nothing while that is not clear yet.
    virtual std::optional<size_t> SyncAudioStart(common::Bytes /*window*/, const init_struct& /*format*/) { return 0; }

protected:
    AttachContext context_;
};

using Attachment = std::unique_ptr<FormatAttachment>;

/// The formats that a stream may have, in the order in which they are tried.
std::vector<Attachment> ChooseAttachments(const AttachContext& context, common::FormatCode format_code);

Attachment AttachMPEGVideo(const AttachContext& context);
Attachment AttachH264(const AttachContext& context);
Attachment AttachHEVC(const AttachContext& context);
Attachment AttachMPEG4(const AttachContext& context);
Attachment AttachH263(const AttachContext& context);
Attachment AttachVC1(const AttachContext& context);
Attachment AttachJ2K(const AttachContext& context);
Attachment AttachMPEGAudio(const AttachContext& context);
Attachment AttachAAC(const AttachContext& context);
Attachment AttachDTS(const AttachContext& context);
Attachment AttachAC3(const AttachContext& context);
Attachment AttachLPCM(const AttachContext& context);
Attachment AttachAES3(const AttachContext& context);
Attachment AttachBinary(const AttachContext& context);
Attachment AttachPES(const AttachContext& context);

}  // namespace parser_manager
