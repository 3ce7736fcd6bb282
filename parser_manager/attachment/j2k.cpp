/*
 * Recognises JPEG 2000 by a strict probe and wires its parser to the consumer, storing the header
 * bytes but describing neither size nor rate.
 */
#include "parser_manager/consumers/j2k.h"

#include "parser_manager/attachment/attachment.h"
#include "spl/j2k/probe.h"

namespace parser_manager {
namespace {

class J2KAttachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        if (!probe_.Probe(window, /*strict=*/true)) return {};
        format.SetConfig(probe_.GetHeaderBytes());
        format.format = common::FormatCode::jpeg2000;
        return Create(format);
    }

    ParserPair Create(const init_struct& format) override {
        // Attach does not set frame_rate, so the consumer gets the value that format already had.
        // The stored configuration plays no part here.
        return Wire(std::make_unique<SPL_J2K::J2kProcessor>(),
                    std::make_unique<demux_mp2_CEventConsumerJ2K>(context_.lists, format.frame_rate));
    }

private:
    SPL_J2K::J2kStreamDescriptor probe_;
};

}  // namespace

Attachment AttachJ2K(const AttachContext& context) {
    return std::make_unique<J2KAttachment>(context);
}

}  // namespace parser_manager
