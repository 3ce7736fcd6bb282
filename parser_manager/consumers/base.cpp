/*
 * Cuts a stream into access units and publishes them, for consumers that know their format's
 * headers. A derived class reports a header with NoteHeader and closes the open unit with
 * EmitAccessUnit, which has the format describe the unit, looks up what the side lists hold for
 * its bytes, completes its time and notifies the subscribers. pending_start_ ties the steps
 * together: it marks where the open unit begins and moves on as bytes are published.
 */
#include "parser_manager/consumers/base.h"

namespace parser_manager {

void demux_mp2_CEventConsumerBase::Flush(int64_t end) {
    EmitAccessUnit(end);
}

void demux_mp2_CEventConsumerBase::Reset() {
    // frame_duration_ is not cleared and so outlasts a seek, but no time is derived from it until
    // a unit brings a time stamp of its own.
    pending_start_ = first_header_ = 0;
    last_pts_ = kNoRunningTime;
    first_header_seen_ = false;
    last_packet_file_pos_ = common::kNoPosition;
    units_in_packet_ = 0;
}

void demux_mp2_CEventConsumerBase::SendInitEvent(const init_struct& format) {
    SPL::BaseEventParser<init_struct> event(E_GenericParserState::format);
    event.header = format;
    NotifyAll(event);
}

void demux_mp2_CEventConsumerBase::NoteHeader(int64_t position) {
    if (!first_header_seen_) first_header_ = position;
    first_header_seen_ = true;
}

void demux_mp2_CEventConsumerBase::EmitAccessUnit(int64_t end) {
    au_struct unit;
    if (!DescribeUnit(unit, end)) return;
    LocateUnit(unit);
    UpdateTimestamps(unit);
    Publish(unit);
}

void demux_mp2_CEventConsumerBase::UpdateTimestamps(au_struct& unit) {
    if (common::is_time(unit.pts)) {
        last_pts_ = static_cast<double>(unit.pts);
    } else if (frame_duration_ > 0 && last_pts_ != kNoRunningTime) {
        // The sum stays a double so that fractions are not lost. From 1000 with a duration of
        // 333.5, the next units get 1333, 1667 and 2000; adding to truncated times would give
        // 1333, 1666 and 1999.
        last_pts_ += frame_duration_;
        unit.pts = common::truncated(last_pts_);
    }
    unit.duration = frame_duration_ > 0 ? frame_duration_ : -1;
}

bool demux_mp2_CEventConsumerBase::DescribeUnit(au_struct& unit, int64_t end) {
    // Has an effect just once after a start or Reset. With the first header at 188, bytes 0 to 187
    // go out as leading bytes and the first unit begins at 188; closed at 600, it has 412 bytes.
    PublishLeadingBytes(first_header_);
    if (end <= pending_start_ || !FillAccessUnit(unit)) return false;
    // Set after FillAccessUnit, which may overwrite the whole record.
    unit.stream_pos = pending_start_;
    unit.size = static_cast<uint32_t>(end - pending_start_);
    return true;
}

void demux_mp2_CEventConsumerBase::LocateUnit(au_struct& unit) {
    // Moved on first, because the markers are counted up to the end of this unit.
    pending_start_ = unit.stream_pos + unit.size;
    lists_.PopTimestamps(unit);
    lists_.MapFilePosition(unit);
    lists_.PopPrivateHeader(unit);
    unit.marker_count = lists_.CountMarkers(pending_start_);
    // Numbers the units that do not start where their packet does. With packet_file_pos 4096 and
    // file_pos 4096, 4500 and 4900, the first is left unnumbered and the others get 1 and 2.
    if (unit.packet_file_pos != unit.file_pos) {
        if (unit.packet_file_pos != last_packet_file_pos_) units_in_packet_ = 0;
        last_packet_file_pos_ = unit.packet_file_pos;
        unit.index_in_packet = ++units_in_packet_;
    }
}

void demux_mp2_CEventConsumerBase::Publish(const au_struct& unit) {
    unit_event_.header = unit;
    NotifyAll(unit_event_);
}

void demux_mp2_CEventConsumerBase::PublishLeadingBytes(int64_t end) {
    if (end <= pending_start_) return;
    const au_struct lead{.lead_bytes = static_cast<uint32_t>(end - pending_start_), .stream_pos = pending_start_};
    pending_start_ = end;
    Publish(lead);
}

}  // namespace parser_manager
