/*
 * Matches queue entries to units by stream position, popping from the front until an entry lies
 * past the limit. That limit is the picture header for time stamps, the unit's start for file
 * positions and private headers, and an exclusive end for markers. The last file mapping outlives
 * its queue entry, since later units may start in the same piece.
 */
#include "parser_manager/side_lists.h"

namespace parser_manager {

void SideLists::PopTimestamps(au_struct& unit) {
    unit.pts = common::kNoTime;
    unit.has_pes_pts = false;
    unit.pcr = {};
    for (; !timestamps_.empty() && timestamps_.front().stream_pos <= unit.stream_pos + unit.header_offset;
         timestamps_.pop_front()) {
        const timestamp_entry_struct& entry = timestamps_.front();
        if (common::is_time(entry.pts)) {
            unit.pts = entry.pts;
            unit.has_pes_pts = true;
        }
        // The first clock wins while later time stamps overwrite earlier ones: with clocks 100 and
        // 200 in range, the unit keeps 100.
        if (unit.pcr.ticks < 0 && entry.pcr.ticks >= 0) unit.pcr = entry.pcr;
    }
}

void SideLists::MapFilePosition(au_struct& unit) {
    while (!positions_.empty() && positions_.front().stream_pos <= unit.stream_pos)
        last_position_ = positions_.take_front();
    // Stream position 530, in a piece recorded at 500 with file position 1000, gives 1030. The
    // packet position is not advanced.
    unit.file_pos = last_position_.file_pos + unit.stream_pos - last_position_.stream_pos;
    unit.packet_file_pos = last_position_.packet_file_pos;
}

void SideLists::PopPrivateHeader(au_struct& unit) {
    while (!private_headers_.empty() && private_headers_.front().stream_pos <= unit.stream_pos)
        unit.private_header = private_headers_.take_front().header;
}

uint32_t SideLists::CountMarkers(int64_t end) {
    uint32_t count = 0;
    for (; !markers_.empty() && markers_.front() < end; markers_.pop_front()) ++count;
    return count;
}

void SideLists::Clear() {
    timestamps_.clear();
    positions_.clear();
    private_headers_.clear();
    markers_.clear();
    last_position_ = {};
}

}  // namespace parser_manager
