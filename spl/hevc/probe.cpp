/*
 * Walks the NAL units of a window through a state machine that wants a VPS, an SPS and a PPS in
 * turn and ends at a slice that parses against them. Sets are kept in parsed form for the slice
 * parser and as bytes for the header that Detect assembles. State and stores live on between
 * calls, and an invalid unit resets the state but not the stores.
 */
#include "spl/hevc/probe.h"

#include <type_traits>

namespace SPL_HEVC {

bool HEVCStreamDescriptor::Probe(common::Bytes window, bool strict) {
    scanner_.ExtendData(window);
    for (common::Bytes unit; !detected_ && !(unit = scanner_.FindNext()).empty();) {
        // Tried before the check for a whole unit, since a slice header can be complete in a unit
        // whose end is not yet in the window.
        if (state_ == State::pps_seen && slice_.Parse(unit, sets_)) {
            Detect();
        } else if (!strict && scanner_.WaitForMore()) {
            break;
        } else if (!OnWholeUnit(unit)) {
            state_ = State::waiting_for_vps;
        }
    }
    return detected_;
}

bool HEVCStreamDescriptor::OnWholeUnit(common::Bytes unit) {
    THEVCHdrNU header;
    if (!header.Parse(unit)) return false;
    switch (header.nal_unit_type) {
        case NalType::vps: return OnParameterSet(sets_.vps.Parse(unit), unit, State::waiting_for_vps, State::vps_seen);
        case NalType::sps: return OnParameterSet(sets_.sps.Parse(unit), unit, State::vps_seen, State::sps_seen);
        case NalType::pps: return OnParameterSet(sets_.pps.Parse(unit), unit, State::sps_seen, State::pps_seen);
        case NalType::prefix_sei:
        case NalType::suffix_sei: return sei_.Parse(unit, sets_);
        // Types above cra without a case of their own pass unread; those up to it have to parse as
        // a slice.
        default: return header.nal_unit_type > NalType::cra || slice_.Parse(unit, sets_);
    }
}

template <typename Set>
bool HEVCStreamDescriptor::OnParameterSet(const Set* set, common::Bytes unit, State needed, State reached) {
    if (!set) return false;
    if constexpr (std::is_same_v<Set, THEVCHdrVPS>) vps_ = set;
    if constexpr (std::is_same_v<Set, THEVCHdrSPS>) sps_ = set;

    const common::Bytes nal_unit = SPL_NAL::NalUnitOf(unit);
    std::vector<uint8_t>& stored = nal_units_[{set->nal_unit_type, set->GetId()}];
    // The sets that depend on one which has changed have to come again.
    const bool has_changed = !stored.empty() && !std::ranges::equal(stored, nal_unit);
    // A changed SPS at pps_seen falls back to sps_seen, so a PPS must follow again, while an
    // identical repeat changes nothing.
    if (state_ == needed || (state_ > needed && has_changed)) state_ = reached;
    stored.assign(nal_unit.begin(), nal_unit.end());
    return true;
}

void HEVCStreamDescriptor::Detect() {
    detected_ = true;
    // Both lookups are dereferenced directly, so slice_ must have parsed against sets_ before this
    // is called.
    sps_ = sets_.sps.Find(sets_.pps.Find(slice_.slice_pic_parameter_set_id)->pps_seq_parameter_set_id);
    if (const THEVCHdrVPS* vps = sets_.vps.Find(sps_->sps_video_parameter_set_id)) vps_ = vps;

    std::vector<uint8_t> bytes;
    for (const auto& [key, nal_unit] : nal_units_) {
        bytes.insert(bytes.end(), {0, 0, 0, 1});
        bytes.insert(bytes.end(), nal_unit.begin(), nal_unit.end());
    }
    StoreHeaderBytes(bytes);
}

}  // namespace SPL_HEVC
