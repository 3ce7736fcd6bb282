#include "engine/index/stream_index.h"

#include <algorithm>

namespace engine {

using common::kNoTime;
using Entry = au_index_entry_struct;

int64_t StreamIndex::time_of(const parser_manager::au_struct& unit) const {
    return is_legacy ? time_for_packet_offset(unit.packet_file_pos, unit.index_in_packet)
                     : time_for_position(unit.file_pos);
}

int64_t StreamIndex::time_for_position(int64_t position) const {
    const auto next = std::partition_point(entries.begin(), entries.end(),
                                           [&](const Entry& entry) { return entry.unit_position() <= position; });
    return next == entries.begin() ? kNoTime : std::prev(next)->presentation_time;
}

int64_t StreamIndex::time_for_packet_offset(int64_t packet_position, uint32_t ordinal) const {
    if (entries.empty()) return kNoTime;
    auto entry = std::partition_point(entries.begin(), entries.end(), [&](const Entry& other) {
        return other.position != packet_position ? other.position < packet_position : other.offset < ordinal;
    });
    // At either end of the index, the packet's nearest unit stands in.
    if (entry == entries.end()) {
        --entry;
    } else if (entry != entries.begin() && entry->offset != ordinal) {
        return kNoTime;
    }
    return entry->position == packet_position ? entry->presentation_time : kNoTime;
}

std::optional<size_t> StreamIndex::find_entry_by_time(int64_t time) const {
    // Times are rounded down, so each entry takes over one tick early.
    const auto next = std::partition_point(presentation_order.begin(), presentation_order.end(), [&](uint32_t number) {
        return entries[number].presentation_time - 1 <= time;
    });
    if (next == presentation_order.begin()) return std::nullopt;
    const size_t number = *std::prev(next);
    const double end = static_cast<double>(entries[number].presentation_time) + entries[number].duration;
    return static_cast<double>(time) < end - 1 ? std::optional(number) : std::nullopt;
}

}  // namespace engine
