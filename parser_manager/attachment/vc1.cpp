/*
 * Recognises VC-1 by its sequence layer, describes the stream in an init_struct, and builds the
 * parser and consumer for it. Attach probes the window and keeps the header bytes as the
 * configuration; Create parses such a configuration again. Both end in MakePair, which gives the
 * same sequence layer to the parser and to the consumer before they are wired together.
 */
#include "parser_manager/consumers/vc1.h"

#include <cmath>

#include "parser_manager/attachment/aspect_ratio.h"
#include "parser_manager/attachment/attachment.h"
#include "parser_manager/attachment/stored_config.h"
#include "spl/vc1/probe.h"

namespace parser_manager {
namespace {

using namespace SPL_VC1;

/// That of the first leaky bucket (SMPTE 421M 6.1.15), or else the most that the level allows.
uint32_t ByteRate(const VC1HdrSequenceLayer& sequence) {
    constexpr uint32_t kOfLevel[VC1HdrSequenceLayer::kMaxLevel + 1] = {250'000, 1'250'000, 2'500'000, 5'625'000,
                                                                       16'875'000};
    // Without a leaky bucket there is no stated rate. The table is in bytes per second and indexed
    // by level, which must not exceed kMaxLevel: level 1 gives 1,250,000.
    if (sequence.hrd_num_leaky_buckets == 0) return kOfLevel[sequence.level];
    // The stream stores the rate less one and the exponent less six. A rate of 9765 with exponent
    // 4 means 9766 * 2^10 = 10,000,384 bits, or 1,250,048 bytes per second.
    const double bit_rate = std::ldexp(sequence.hrd_rate + 1, static_cast<int>(sequence.bit_rate_exponent) + 6);
    return common::truncated<uint32_t>(bit_rate / 8);
}

/// Unknown when the sequence layer does not say; a shape that it leaves open is taken for square, and the reserved
/// code reads as in the table that the other formats share.
Ratio SampleAspectRatio(const VC1HdrSequenceLayer& sequence) {
    if (!sequence.aspect_ratio_flag) return {};
    switch (sequence.aspect_ratio) {
        case VC1HdrSequenceLayer::kUnspecifiedAspect: return {1, 1};
        case VC1HdrSequenceLayer::kExplicitAspect: return {sequence.aspect_horiz_size, sequence.aspect_vert_size};
        default: return SampleAspectRatioOf(sequence.aspect_ratio);
    }
}

void Describe(const VC1HdrSequenceLayer& sequence, init_struct& format) {
    format.format = common::FormatCode::vc1;
    format.profile = static_cast<uint32_t>(sequence.profile);
    format.level = sequence.level;
    format.byte_rate = ByteRate(sequence);
    format.width = sequence.GetWidth();
    format.height = sequence.GetHeight();
    format.frame_rate = sequence.GetFrameRate();
    format.interlaced = sequence.interlace;
    // Comes last because it reads the width and height set above.
    SetAspect(format, ComputeDisplayAspectRatio(format.width, format.height, SampleAspectRatio(sequence)));
}

class VC1Attachment final : public FormatAttachment {
public:
    using FormatAttachment::FormatAttachment;

    ParserPair Attach(common::Bytes window, init_struct& format) override {
        // An empty pair tells the caller that the window has not yet shown enough. probe_ is a
        // member and so lives on between calls.
        if (!probe_.Probe(window)) return {};
        format.SetConfig(probe_.GetHeaderBytes());
        Describe(probe_.sequence, format);
        return MakePair(probe_.sequence);
    }

    ParserPair Create(const init_struct& format) override {
        VC1StreamDescriptor probe;
        // The result is not looked at; what counts is the sequence layer that was parsed on the
        // way.
        probe.Probe(TerminatedConfig(format));
        return MakePair(probe.sequence);
    }

private:
    ParserPair MakePair(const VC1HdrSequenceLayer& sequence) {
        auto processor = std::make_unique<VC1Processor>();
        auto consumer = std::make_unique<demux_mp2_CEventConsumerVC1>(context_.lists);
        // Both objects must be primed here, since Wire takes them over and leaves the local
        // pointers empty.
        processor->GetParserConsumer().ImportSequenceLayer(sequence);
        consumer->SetSequenceHeader(sequence);
        return Wire(std::move(processor), std::move(consumer));
    }

    VC1StreamDescriptor probe_;
};

}  // namespace

Attachment AttachVC1(const AttachContext& context) {
    return std::make_unique<VC1Attachment>(context);
}

}  // namespace parser_manager
