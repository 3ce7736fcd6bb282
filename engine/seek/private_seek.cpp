/*
 * Finds a window whose first units include one at or before the wanted time, then walks on through
 * the units already queued to the latest that still fits.
 */
#include "engine/seek/private_seek.h"

namespace engine {

std::optional<Landing> seek_private(UnitSearch& search, int64_t time) {
    bool has_units = false;
    const auto find_early_unit = [&] {
        std::optional<au_struct> unit = search.next_au();
        has_units |= unit.has_value();
        while (unit && (unit->pts < 0 || unit->pts > time)) unit = search.next_queued_au();
        return unit;
    };
    const int64_t start = search.find_window(time, [&] { return find_early_unit().has_value(); }).start;
    search.move_to(start);
    std::optional<au_struct> unit = find_early_unit();
    if (!unit) return has_units ? search.refuse("Unable to find private seek time") : std::nullopt;

    // The first match lands on the window's start; only a later match moves the landing to its own
    // packet.
    Landing landing{.position = start, .target_time = time, .result_time = unit->pts};
    while ((unit = search.next_queued_au()) && unit->pts <= time)
        if (unit->pts >= 0)
            landing = {.position = unit->packet_file_pos, .target_time = time, .result_time = unit->pts};
    return landing;
}

}  // namespace engine
