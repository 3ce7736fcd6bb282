#include "parser_manager/consumers/pes.h"

#include "parser_manager/attachment/attachment.h"

namespace parser_manager {
namespace {

/// For a stream that is delivered as whole PES packets, whatever they hold.
class PESAttachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes /*window*/, init_struct& format) override { return Create(format); }

    ParserPair Create(const init_struct& /*format*/) override {
        return Wire(std::make_unique<SPL_PS::PSProcessor>(),
                    std::make_unique<demux_mp2_CEventConsumerPES>(context_.lists));
    }
};

}  // namespace

Attachment AttachPES(const AttachContext& context) {
    return std::make_unique<PESAttachment>(context);
}

}  // namespace parser_manager
