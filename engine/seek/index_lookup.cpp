#include "engine/seek/index_lookup.h"

namespace engine {
namespace {

/// The last entry before `end` that has a flag and is presented before a time, which the first entry need not be.
std::optional<size_t> find_before(const StreamIndex& index, size_t end, uint32_t flag, int64_t time = INT64_MAX) {
    while (end-- > 0) {
        const au_index_entry_struct& entry = index.entries[end];
        if (entry.has(flag) && (entry.presentation_time < time || end == 0)) return end;
    }
    return std::nullopt;
}

}  // namespace

size_t index_seek_position(const stream_struct& stream, const StreamIndex& index, size_t target, uint8_t option) {
    const int64_t time = index.entries[target].presentation_time;
    size_t restart = target;
    if (!index.entries[target].has(AU_I_PICTURE))
        restart = find_before(index, target, AU_I_PICTURE, time).value_or(target);
    if (!stream.has_nal_units() || index.entries[restart].has(AU_RANDOM_ACCESS)) return restart;

    // A legacy index does not tell which of its I pictures are random-access points.
    if (option == 0) return index.is_legacy ? restart : find_before(index, restart, AU_RANDOM_ACCESS, time).value_or(0);
    for (int steps = option - 1; steps > 0; --steps) restart = find_before(index, restart, AU_I_PICTURE).value_or(0);
    return restart;
}

size_t find_random_access_entry(const StreamIndex& index, size_t target) {
    const au_index_entry_struct& entry = index.entries[target];
    if (entry.has(AU_RANDOM_ACCESS)) return target;
    return find_before(index, target, AU_RANDOM_ACCESS, entry.presentation_time).value_or(0);
}

size_t seek_next_key_frame(const StreamIndex& index, size_t current) {
    for (size_t number = current + 1; number < index.presentation_order.size(); ++number)
        if (index.entries[number].has(AU_I_PICTURE)) return number;
    return current;
}

size_t seek_previous_key_frame(const StreamIndex& index, size_t current) {
    const size_t opener = find_before(index, current + 1, AU_I_PICTURE).value_or(0);
    return find_before(index, opener, AU_I_PICTURE).value_or(0);
}

}  // namespace engine
