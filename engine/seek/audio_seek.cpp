#include "engine/seek/audio_seek.h"

#include <cstdlib>

namespace engine {
namespace {

/// Formats whose frames are found by their sync words are taken up a few frames early.
int64_t start_time_for(const stream_struct& stream, int64_t time) {
    using enum FormatCode;
    constexpr int kLeadFrames = 5;
    if (!common::is_one_of(stream.format_code, mpeg1_audio, mpeg2_audio, aac_latm, aac_adts, ac3, eac3)) return time;
    const int64_t lead = common::truncated(kLeadFrames * stream.cadence.audio_frame_duration);
    return std::max(time - lead, stream.extent.first_pts);
}

/// How long a frame lasts, in whole ticks as times are. Frames of another rate than the stream's first say so.
int64_t frame_ticks(const stream_struct& stream, const au_struct& unit) {
    return common::truncated(unit.duration > 0 ? unit.duration : stream.cadence.audio_frame_duration);
}

/// A frame may depend on more than the lead: on a LATM configuration, or on the time stamp that its time is counted
/// from. So this tries ever earlier starts, up to `reach` places back, until `is_target` accepts the unit that is
/// reached. When it accepts none, the latest start has to do.
template <typename StartAt, typename IsTarget>
std::optional<UnitSearch::Reached> read_from_far_enough(UnitSearch& search, int64_t unit_position, size_t reach,
                                                        StartAt&& start_at, IsTarget&& is_target) {
    const std::optional<UnitSearch::Reached> latest = search.read_to(start_at(0), unit_position);
    std::optional<UnitSearch::Reached> reached = latest;
    for (size_t back = 0; !reached || !is_target(reached->unit);) {
        if (back == reach) return latest;
        back = std::min(2 * back + 1, reach);
        reached = search.read_to(start_at(back), unit_position);
    }
    return reached;
}

std::optional<Landing> seek_by_index(UnitSearch& search, int64_t time) {
    // Over a second of frames. It bounds what an index that does not fit the input can cost.
    constexpr size_t kMaxReach = 63;
    const std::optional<StreamIndex>& index = search.stream.index;
    if (!index) return std::nullopt;
    const std::optional<size_t> start = index->find_entry_by_time(start_time_for(search.stream, time));
    const std::optional<size_t> target = index->find_entry_by_time(time);
    if (!start || !target) return std::nullopt;

    const au_index_entry_struct& wanted = index->entries[*target];
    const int64_t position = index->is_legacy ? wanted.position : wanted.unit_position();
    const std::optional<UnitSearch::Reached> reached = read_from_far_enough(
        search, position, std::min(*start, kMaxReach),
        [&](size_t back) { return index->entries[*start - back].position; },
        [&](const au_struct& unit) { return index->is_legacy || unit.file_pos == position; });
    if (!reached) return std::nullopt;
    // Delivery gives the unit its entry's time, which is not its own after a break in the time stamps.
    const int64_t indexed_time = index->time_of(reached->unit, time);
    const int64_t result_time = common::is_time(indexed_time) ? indexed_time : reached->unit.pts;
    if (!common::is_time(result_time)) return std::nullopt;
    return Landing{reached->start, reached->passed, time, result_time};
}

struct AudioLocation {
    au_struct target;
    /// Where the target could be read from, in the order of the input. The search itself began at the first.
    std::vector<int64_t> starts;
};

std::optional<AudioLocation> locate_audio_position(UnitSearch& search, int64_t time) {
    const int64_t start_time = start_time_for(search.stream, time);
    const SearchWindow window = search.find_window(start_time, [&] {
        const std::optional<au_struct> unit = search.next_timed_au();
        return unit && unit->pts <= start_time;
    });
    std::vector<int64_t> starts{window.start};
    search.move_to(window.start);
    while (const std::optional<au_struct> unit = search.next_timed_au()) {
        if (unit->pts <= start_time && unit->packet_file_pos != starts.back()) starts.push_back(unit->packet_file_pos);
        // Times are whole ticks, so that the next frame may begin a fraction of a tick less than a frame later.
        if (time <= unit->pts || time - unit->pts < frame_ticks(search.stream, *unit))
            return AudioLocation{*unit, std::move(starts)};
    }
    return std::nullopt;
}

std::optional<Landing> seek_by_search(UnitSearch& search, int64_t time) {
    const std::optional<AudioLocation> location = locate_audio_position(search, time);
    if (!location) return std::nullopt;
    const au_struct& target = location->target;
    const std::vector<int64_t>& starts = location->starts;
    const int64_t tolerance = frame_ticks(search.stream, target) / 2;
    const std::optional<UnitSearch::Reached> reached = read_from_far_enough(
        search, target.file_pos, starts.size() - 1, [&](size_t back) { return starts[starts.size() - 1 - back]; },
        [&](const au_struct& unit) {
            return unit.file_pos == target.file_pos && common::is_time(unit.pts) &&
                   std::abs(unit.pts - target.pts) <= tolerance;
        });
    if (!reached) return std::nullopt;
    return Landing{reached->start, reached->passed, time,
                   common::is_time(reached->unit.pts) ? reached->unit.pts : target.pts};
}

std::optional<Landing> seek_audio_time(UnitSearch& search, int64_t time) {
    return search.parser.uses_index() ? seek_by_index(search, time) : seek_by_search(search, time);
}

}  // namespace

std::optional<Landing> seek_audio(UnitSearch& search, int64_t time) {
    const std::optional<Landing> landing = seek_audio_time(search, time);
    return landing ? landing : search.refuse("Unable to find audio seek time");
}

}  // namespace engine
