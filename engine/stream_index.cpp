/*
 * Looks up index entries by position, by packet and ordinal, or by time, with binary searches
 * throughout. time_of picks the search that suits the index: legacy entries hold an ordinal where
 * others hold a byte offset. Positions are searched in the entries themselves unless
 * sort_positions has made a separate order, so it has to run before lookups when the entries are
 * not sorted by position.
 */
#include "engine/stream_index.h"

#include <algorithm>
#include <numeric>

namespace engine {

using common::kNoTime;
using Entry = au_index_entry_struct;

namespace {

// Several entries can share one position, and the one nearest in time wins. With times 100 and 500
// there, a near time of 250 gives 100; 300 is equally far from both and gives the later, 500.
int64_t time_by_position_order(const StreamIndex& index, int64_t position, int64_t near_time) {
    const auto position_of = [&](uint32_t number) { return index.entries[number].unit_position(); };
    const auto time_of = [&](uint32_t number) { return index.entries[number].presentation_time; };
    const std::vector<uint32_t>& order = index.position_order;
    const auto end = std::ranges::upper_bound(order, position, {}, position_of);
    if (end == order.begin()) return kNoTime;
    const auto begin = std::ranges::lower_bound(order, position_of(end[-1]), {}, position_of);
    // Stopping the search at end - 1 keeps `later` on a real entry even when near_time lies after
    // all the candidates.
    const auto later = std::ranges::lower_bound(begin, end - 1, near_time, {}, time_of);
    const bool takes_earlier = later != begin && near_time - time_of(later[-1]) < time_of(*later) - near_time;
    return time_of(takes_earlier ? later[-1] : *later);
}

}  // namespace

int64_t StreamIndex::time_of(const parser_manager::au_struct& unit, int64_t near_time) const {
    return is_legacy ? time_for_packet_offset(unit.packet_file_pos, unit.index_in_packet)
                     : time_for_position(unit.file_pos, common::is_time(unit.pts) ? unit.pts : near_time);
}

int64_t StreamIndex::time_for_position(int64_t position, int64_t near_time) const {
    if (!position_order.empty()) return time_by_position_order(*this, position, near_time);
    const auto next = std::partition_point(entries.begin(), entries.end(),
                                           [&](const Entry& entry) { return entry.unit_position() <= position; });
    return next == entries.begin() ? kNoTime : std::prev(next)->presentation_time;
}

int64_t StreamIndex::time_for_packet_offset(int64_t packet_position, uint32_t ordinal) const {
    if (entries.empty()) return kNoTime;
    // Orders by packet first and by ordinal within it. The search can stop at an entry of a later
    // packet, which the last line turns into kNoTime.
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
        // An entry at 1000 with a duration of 500 is found for times 999 to 1498; from 1499 on, an
        // entry at 1500 takes over.
        return entries[number].presentation_time - 1 <= time;
    });
    if (next == presentation_order.begin()) return std::nullopt;
    const size_t number = *std::prev(next);
    const double end = static_cast<double>(entries[number].presentation_time) + entries[number].duration;
    return static_cast<double>(time) < end - 1 ? std::optional(number) : std::nullopt;
}

void StreamIndex::sort_positions() {
    if (!position_order.empty() || std::ranges::is_sorted(entries, {}, &Entry::unit_position)) return;
    position_order.resize(entries.size());
    std::iota(position_order.begin(), position_order.end(), 0);
    // The number breaks ties, so entries at one position stay in stream order, and the search by
    // time in time_by_position_order needs their times ascending.
    std::ranges::sort(position_order, {},
                      [&](uint32_t number) { return std::pair(entries[number].unit_position(), number); });
}

}  // namespace engine
