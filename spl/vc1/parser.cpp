/*
 * Routes each VC-1 unit by its start code to the matching header parser; frames and entry points
 * are parsed against the last sequence layer that was kept.
 */
#include "spl/vc1/parser.h"

namespace SPL_VC1 {

SPL::BaseEvent* VC1ParserConsumer::OnUnit(int64_t position, common::Bytes unit) {
    switch (StartCodeOf(unit)) {
        case StartCode::frame: return Recognise(picture_, position, unit, active_sequence_);
        case StartCode::entry_point: return Recognise(entry_point_, position, unit, active_sequence_);
        case StartCode::sequence: return OnSequenceLayer(position, unit);
        default: return nullptr;
    }
}

SPL::BaseEvent* VC1ParserConsumer::OnSequenceLayer(int64_t position, common::Bytes unit) {
    SPL::BaseEvent* event = Recognise(sequence_, position, unit);
    // Any other result leaves the previous sequence layer in force.
    if (event == &sequence_) active_sequence_ = sequence_.header;
    return event;
}

}  // namespace SPL_VC1
