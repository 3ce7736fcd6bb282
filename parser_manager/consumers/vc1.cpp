/*
 * Turns VC-1 events into units of one picture with the headers before it. Notify closes the open
 * unit ahead of each event and only then stores the new header, so flags and picture data go to
 * the unit that they begin. FillAccessUnit refuses a unit while no picture has come.
 */
#include "parser_manager/consumers/vc1.h"

namespace parser_manager {

using namespace SPL_VC1;

void demux_mp2_CEventConsumerVC1::SetSequenceHeader(const VC1HdrSequenceLayer& sequence) {
    // A sequence header without a frame rate leaves the earlier duration in force.
    if (sequence.IsValid() && sequence.GetFrameRate() > 0) frame_duration_ = common::period_of(sequence.GetFrameRate());
}

void demux_mp2_CEventConsumerVC1::Notify(const SPL::StreamStateHelper& source) {
    const SPL::BaseEvent& event = source.GetCurrentEvent();
    CloseUnitBefore(event.GetPosition());
    switch (event.GetState<E_VC1StreamState>()) {
        case E_VC1StreamState::sequence_layer:
            SetSequenceHeader(event.GetHeader<VC1HdrSequenceLayer>());
            pending_flags_ |= AU_SEQUENCE_START;
            break;
        case E_VC1StreamState::entry_point: break;
        case E_VC1StreamState::picture_layer:
            picture_ = event.GetHeader<VC1HdrPictureLayer>();
            picture_header_position_ = event.GetPosition();
            break;
    }
}

void demux_mp2_CEventConsumerVC1::Reset() {
    demux_mp2_CEventConsumerVideo::Reset();
    picture_.Reset();
}

bool demux_mp2_CEventConsumerVC1::FillAccessUnit(au_struct& unit) {
    if (!picture_.IsValid()) return false;
    picture_.Reset();

    switch (picture_.picture_type) {
        case PictureType::i: unit.flags = AU_I_PICTURE; break;
        case PictureType::p: unit.flags = AU_P_PICTURE; break;
        case PictureType::b:
        // BI pictures are intra-coded but are flagged as B.
        case PictureType::bi: unit.flags = AU_B_PICTURE; break;
        default: break;
    }
    if (picture_.tff) unit.flags |= AU_TOP_FIELD_FIRST;
    if (picture_.rff) unit.flags |= AU_REPEAT_FIELD;
    // Here AU_PROGRESSIVE marks repeated whole frames, which GetFrameDuration relies on to tell
    // them from a repeated field.
    if (picture_.rptfrm != 0) unit.flags |= AU_PROGRESSIVE | AU_REPEAT_FIELD;
    unit.repeat_count = picture_.rptfrm;
    unit.temporal_ref = picture_.tfcntr;
    unit.structure = PictureStructure::frame;
    return true;
}

double demux_mp2_CEventConsumerVC1::GetFrameDuration(const au_struct& unit) const {
    if (!unit.has(AU_REPEAT_FIELD)) return frame_duration_;
    // A `rptfrm` of 2 gives three frame durations, while `rff` alone gives three fields, or 1.5.
    return (unit.has(AU_PROGRESSIVE) ? unit.repeat_count + 1 : 1.5) * frame_duration_;
}

}  // namespace parser_manager
