/*
 * Makes a unit of each H.263 picture. A picture header closes the open unit, which is described
 * from the header kept in picture_, and then takes its place there.
 */
#include "parser_manager/consumers/h263.h"

namespace parser_manager {

using namespace SPL_H263;

void CEventConsumerH263::SetPictureClock(const H263HdrPicture& picture) {
    // A picture that states no format changes nothing once a duration is known; before that, its
    // own duration is better than none.
    if (!picture.StatesFormat() && frame_duration_ != 0) return;
    frame_duration_ =
        static_cast<double>(picture.GetFrameDuration() * common::kTicksPerSecond) / common::kReferenceUnitsPerSecond;
}

void CEventConsumerH263::Notify(const SPL::StreamStateHelper& source) {
    const SPL::BaseEvent& event = source.GetCurrentEvent();
    // Has to come before picture_ is overwritten, since FillAccessUnit describes the closed unit
    // from it.
    CloseUnitBefore(event.GetPosition());
    picture_ = event.GetHeader<H263HdrPicture>();
    SetPictureClock(picture_);
}

void CEventConsumerH263::Reset() {
    demux_mp2_CEventConsumerVideo::Reset();
    picture_.Reset();
}

bool CEventConsumerH263::FillAccessUnit(au_struct& unit) {
    if (!picture_.IsValid()) return false;
    picture_.Reset();

    switch (picture_.picture_type) {
        case PictureType::i:
        case PictureType::ei: unit.flags = AU_I_PICTURE; break;
        case PictureType::p:
        case PictureType::improved_pb:
        case PictureType::ep: unit.flags = AU_P_PICTURE; break;
        case PictureType::b: unit.flags = AU_B_PICTURE; break;
        case PictureType::reserved: break;
    }
    unit.flags |= AU_SEQUENCE_START | AU_PROGRESSIVE;
    unit.temporal_ref = picture_.tr;
    unit.structure = PictureStructure::frame;
    return true;
}

}  // namespace parser_manager
