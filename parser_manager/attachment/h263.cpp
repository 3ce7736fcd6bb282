/*
 * Recognises H.263 and describes it from the picture header that the probe found. Attach stores
 * that header as the configuration, and Create parses it again for the consumer's clock, so
 * SetConfig must come first.
 */
#include "parser_manager/consumers/h263.h"

#include "parser_manager/attachment/aspect_ratio.h"
#include "parser_manager/attachment/attachment.h"
#include "spl/h263/probe.h"

namespace parser_manager {
namespace {

using namespace SPL_H263;

class H263Attachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        if (!probe_.Probe(window, /*strict=*/true)) return {};
        const H263HdrPicture& picture = probe_.picture;
        format.SetConfig(probe_.GetHeaderBytes());
        format.format = common::FormatCode::h263;
        format.profile = static_cast<uint32_t>(picture.source_format);
        format.width = picture.GetWidth();
        format.height = picture.GetHeight();
        // The cast makes this a floating-point division, so that a rate such as 29.97 keeps its
        // fraction.
        format.frame_rate = common::kReferenceUnitsPerSecond / static_cast<double>(picture.GetFrameDuration());
        // The display ratio is fixed at 4:3 and does not follow from width and height.
        SetAspect(format, {4, 3});
        return Create(format);
    }

    ParserPair Create(const init_struct& format) override {
        auto consumer = std::make_unique<CEventConsumerH263>(context_.lists);
        // A configuration that does not parse leaves the clock unset, and the pair is made all the
        // same.
        if (H263HdrPicture picture; picture.Parse(format.Config())) consumer->SetPictureClock(picture);
        return Wire(std::make_unique<H263Processor>(), std::move(consumer));
    }

private:
    H263StreamDescriptor probe_;
};

}  // namespace

Attachment AttachH263(const AttachContext& context) {
    return std::make_unique<H263Attachment>(context);
}

}  // namespace parser_manager
