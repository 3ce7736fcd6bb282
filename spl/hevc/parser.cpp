/*
 * Sorts NAL units by type: parameter sets go into sets_, and slices and SEI are parsed against it
 * once it has a set of each kind. Slices and SEI that come before that, and types without a use
 * here, yield nullptr instead of an event.
 */
#include "spl/hevc/parser.h"

#include "spl/hevc/probe.h"

namespace SPL_HEVC {

void HEVCParserConsumer::ImportParameterSets(const HEVCStreamDescriptor& probe) {
    sets_.Import(probe.GetParameterSets());
}

SPL::BaseEvent* HEVCParserConsumer::OnUnit(int64_t position, common::Bytes unit) {
    // NalTypeOf reads the byte after the start code, which must be there first.
    if (!SPL_NAL::HasNalHeader(unit)) return &need_more_data_;
    switch (const NalType type = NalTypeOf(unit)) {
        case NalType::vps: return RecogniseSet(vps_, sets_.vps, position, unit);
        case NalType::sps: return RecogniseSet(sps_, sets_.sps, position, unit);
        case NalType::pps: return RecogniseSet(pps_, sets_.pps, position, unit);
        case NalType::access_unit_delimiter: return Recognise(delimiter_, position, unit);
        case NalType::prefix_sei:
        case NalType::suffix_sei: return OnSei(position, unit);
        default:
            return IsSliceSegment(type) && HasAllKindsOfSets() ? Recognise(slice_, position, unit, sets_) : nullptr;
    }
}

SPL::BaseEvent* HEVCParserConsumer::OnSei(int64_t position, common::Bytes unit) {
    if (!HasAllKindsOfSets()) return nullptr;
    SPL::BaseEvent* event = Recognise(sei_, position, unit, sets_);
    // An SEI unit without messages gives no event, while a result other than sei_ itself is passed
    // on.
    return event == &sei_ && sei_.header.message_count == 0 ? nullptr : event;
}

}  // namespace SPL_HEVC
