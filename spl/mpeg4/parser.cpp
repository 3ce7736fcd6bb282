#include "spl/mpeg4/parser.h"

#include "spl/mpeg4/probe.h"

namespace SPL_MPEG4 {

SPL::BaseEvent* MPEG4ParserConsumer::OnUnit(int64_t position, common::Bytes unit) {
    switch (StartCodeOf(unit)) {
        case StartCode::video_object: return Recognise(video_object_, position, unit);
        case StartCode::video_object_layer: return OnLayer(position, unit);
        case StartCode::visual_object_sequence: return Recognise(sequence_, position, unit);
        case StartCode::user_data: return Recognise(user_data_, position, unit);
        case StartCode::group_of_vop: return Recognise(gov_, position, unit);
        case StartCode::visual_object: return Recognise(visual_object_, position, unit);
        case StartCode::vop: return Recognise(vop_, position, unit, active_layer_);
        default: return nullptr;
    }
}

void MPEG4ParserConsumer::ImportVideoObjectLayer(const MPEG4StreamDescriptor& probe) {
    active_layer_ = probe.layer;
}

SPL::BaseEvent* MPEG4ParserConsumer::OnLayer(int64_t position, common::Bytes unit) {
    SPL::BaseEvent* event = Recognise(layer_, position, unit);
    if (event == &layer_) active_layer_ = layer_.header;
    return event;
}

}  // namespace SPL_MPEG4
