#include "spl/hevc/parser.h"

#include "spl/hevc/probe.h"

namespace SPL_HEVC {

void HEVCParserConsumer::ImportParameterSets(const HEVCStreamDescriptor& probe) {
    sets_.Import(probe.GetParameterSets());
}

SPL::BaseEvent* HEVCParserConsumer::OnUnit(int64_t position, common::Bytes unit) {
    const size_t header = SPL_H264::StartCodeLength(unit);
    if (unit.size() == header) return &need_more_data_;
    switch (const NalType type = NalTypeOf(unit[header])) {
        case NalType::vps: return OnParameterSet(sets_.vps, vps_, position, unit);
        case NalType::sps: return OnParameterSet(sets_.sps, sps_, position, unit);
        case NalType::pps: return OnParameterSet(sets_.pps, pps_, position, unit);
        case NalType::access_unit_delimiter: return Recognise(delimiter_, position, unit);
        case NalType::prefix_sei:
        case NalType::suffix_sei: return OnSei(position, unit);
        default:
            return IsSliceSegment(type) && HasAllKindsOfSets() ? Recognise(slice_, position, unit, sets_) : nullptr;
    }
}

template <typename Store, typename Set>
SPL::BaseEvent* HEVCParserConsumer::OnParameterSet(Store& store, SPL::BaseEventParser<const Set*>& event,
                                                   int64_t position, common::Bytes unit) {
    event.header = store.Parse(unit);
    if (!event.header) return store.NeedMoreData() ? &need_more_data_ : nullptr;
    event.Set(position, unit);
    return &event;
}

SPL::BaseEvent* HEVCParserConsumer::OnSei(int64_t position, common::Bytes unit) {
    if (!HasAllKindsOfSets()) return nullptr;
    SPL::BaseEvent* event = Recognise(sei_, position, unit, sets_);
    return event == &sei_ && sei_.header.message_count == 0 ? nullptr : event;
}

}  // namespace SPL_HEVC
