/*
 * Turns the NAL units of a stream into events by handing each to the recogniser for its type.
 * Parameter sets go into a shared store that slices are parsed against, and SEI messages are read
 * with the current SPS, so a set has to arrive or be imported before the units that use it. A flag
 * passes from delimiters and SEI units to the next slice.
 */
#include "spl/h264/parser.h"

#include <utility>

namespace SPL_H264 {

SPL::BaseEvent* H264ParserConsumer::OnUnit(int64_t position, common::Bytes unit) {
    if (!SPL_NAL::HasNalHeader(unit)) return &need_more_data_;
    switch (NalTypeOf(unit)) {
        case NalType::slice:
        case NalType::idr_slice:
        case NalType::slice_extension: return OnSlice(position, unit);
        // Before the first SPS an SEI unit yields no event, and leaves no mark for the next slice
        // either.
        case NalType::sei: return current_sps_ ? EndPicture(Recognise(sei_, position, unit, current_sps_)) : nullptr;
        case NalType::sps: return OnSequenceParameterSet(position, unit, /*is_subset=*/false);
        case NalType::subset_sps: return OnSequenceParameterSet(position, unit, /*is_subset=*/true);
        case NalType::pps: return RecogniseSet(pps_, sets_.pps, position, unit);
        case NalType::delimiter:
        case NalType::view_delimiter: return EndPicture(Recognise(delimiter_, position, unit));
        case NalType::end_of_sequence: return Recognise(end_of_sequence_, position, unit);
        case NalType::filler: return Recognise(filler_, position, unit);
        case NalType::prefix: return Recognise(prefix_, position, unit);
        default: return nullptr;
    }
}

SPL::BaseEvent* H264ParserConsumer::OnNalUnit(int64_t position, common::Bytes nal_unit) {
    framed_unit_ = {0, 0, 0, 1};
    for (const uint8_t byte : nal_unit) framed_unit_.push_back(byte);
    return OnUnit(position, framed_unit_);
}

void H264ParserConsumer::ImportParameterSets(const H264StreamDescriptor& probe) {
    if (!probe.sps.IsValid()) return;
    sets_.Import(probe.GetParameterSets());
    current_sps_ = sets_.FindSps(probe.sps.GetId(), /*prefer_subset=*/false);
}

SPL::BaseEvent* H264ParserConsumer::OnSequenceParameterSet(int64_t position, common::Bytes unit, bool is_subset) {
    SPL::BaseEvent* event = is_subset ? RecogniseSet(sps_, sets_.subset_sps, position, unit)
                                      : RecogniseSet(sps_, sets_.sps, position, unit);
    // Once the base view has its SPS, a subset SPS is stored but does not displace it; a plain SPS
    // replaces either kind.
    const bool has_base_view = current_sps_ && current_sps_->nal_unit_type == NalType::sps;
    if (event == &sps_ && !(is_subset && has_base_view)) current_sps_ = sps_.header;
    return event;
}

SPL::BaseEvent* H264ParserConsumer::OnSlice(int64_t position, common::Bytes unit) {
    SPL::BaseEvent* event = Recognise(slice_, position, unit, sets_);
    // The exchange clears the flag, so only the first recognised slice after a delimiter or SEI
    // unit carries it. A slice that still lacks data leaves the flag set.
    if (event == &slice_) slice_.header.follows_delimiter_or_sei = std::exchange(delimiter_or_sei_seen_, false);
    return event;
}

SPL::BaseEvent* H264ParserConsumer::EndPicture(SPL::BaseEvent* event) {
    if (event && event != &need_more_data_) delimiter_or_sei_seen_ = true;
    return event;
}

}  // namespace SPL_H264
