#pragma once

#include "spl/vc1/headers.h"
#include "spl/ves/parser.h"

namespace SPL_VC1 {

enum class E_VC1StreamState : uint8_t { entry_point, picture_layer, sequence_layer };

/// Recognises entry points and pictures once it has a sequence layer, which it keeps over a seek.
class VC1ParserConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit);
    /// Makes pictures count before the stream repeats its sequence layer.
    void ImportSequenceLayer(const VC1HdrSequenceLayer& sequence) { active_sequence_ = sequence; }

private:
    SPL::BaseEvent* OnSequenceLayer(int64_t position, common::Bytes unit);

    SPL::BaseEventParser<VC1HdrSequenceLayer> sequence_{E_VC1StreamState::sequence_layer};
    SPL::BaseEventParser<VC1HdrEntryPoint> entry_point_{E_VC1StreamState::entry_point};
    SPL::BaseEventParser<VC1HdrPictureLayer> picture_{E_VC1StreamState::picture_layer};
    /// The last sequence layer that was valid.
    VC1HdrSequenceLayer active_sequence_;
};

using VC1Stream = SPL::HeaderStream<E_VC1StreamState>;
using VC1Processor = SPL::ParserProcessor<SPL_VES::VESParser, VC1ParserConsumer, VC1Stream>;

}  // namespace SPL_VC1
