#pragma once

#include "spl/mpeg4/headers.h"
#include "spl/ves/parser.h"

namespace SPL_MPEG4 {

class MPEG4StreamDescriptor;

using MPEG4Parser = SPL_VES::VESParser;

enum class E_MPEG4StreamState : uint8_t {
    user_data,
    gov,
    video_object,
    video_object_layer,
    vop,
    visual_object,
    visual_object_sequence,
};

/// Recognises VOPs once it has a video object layer, which it keeps over a seek.
class MPEG4ParserConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* OnUnit(int64_t position, common::Bytes unit);
    /// Takes the probe's layer, so that VOPs count before the stream repeats it.
    void ImportVideoObjectLayer(const MPEG4StreamDescriptor& probe);

private:
    SPL::BaseEvent* OnLayer(int64_t position, common::Bytes unit);

    SPL::BaseEventParser<MPEG4HdrUD> user_data_{E_MPEG4StreamState::user_data};
    SPL::BaseEventParser<MPEG4HdrGOV> gov_{E_MPEG4StreamState::gov};
    SPL::BaseEventParser<MPEG4HdrVidObj> video_object_{E_MPEG4StreamState::video_object};
    SPL::BaseEventParser<MPEG4HdrVidObjLayer> layer_{E_MPEG4StreamState::video_object_layer};
    SPL::BaseEventParser<MPEG4HdrVidObjPlane> vop_{E_MPEG4StreamState::vop};
    SPL::BaseEventParser<MPEG4HdrVisObjStart> visual_object_{E_MPEG4StreamState::visual_object};
    SPL::BaseEventParser<MPEG4HdrVisObjSeqStart> sequence_{E_MPEG4StreamState::visual_object_sequence};
    /// The last layer that was valid.
    MPEG4HdrVidObjLayer active_layer_;
};

using MPEG4Stream = SPL::HeaderStream<E_MPEG4StreamState>;
using MPEG4Processor = SPL::ParserProcessor<MPEG4Parser, MPEG4ParserConsumer, MPEG4Stream>;

}  // namespace SPL_MPEG4
