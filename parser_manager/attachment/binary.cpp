/*
 * Takes a stream of whatever content: Attach looks at no byte and does not refuse, and the pair it
 * returns has a consumer but no parser.
 */
#include "parser_manager/consumers/binary.h"

#include "parser_manager/attachment/attachment.h"

namespace parser_manager {
namespace {

class BinaryAttachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes /*window*/, init_struct& format) override {
        // An opaque code that was set beforehand is kept; another one becomes unsupported.
        if (!common::is_opaque(format.format)) format.format = common::FormatCode::unsupported;
        return Create(format);
    }

    ParserPair Create(const init_struct& /*format*/) override {
        return {.consumer = std::make_unique<demux_mp2_CEventConsumerBinary>(context_.lists)};
    }
};

}  // namespace

Attachment AttachBinary(const AttachContext& context) {
    return std::make_unique<BinaryAttachment>(context);
}

}  // namespace parser_manager
