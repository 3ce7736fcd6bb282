#include "engine/index/finalize.h"

#include <numeric>
#include <span>

namespace engine {
namespace {

using Entry = au_index_entry_struct;
using common::kTicksPerSecond;

/// How much later one time stamp is than another, over a wrap of the 33-bit clock too.
int64_t pts_difference(int64_t pts, int64_t reference) {
    constexpr int64_t kRange = (int64_t{1} << 33) * common::kTicksPerTimestamp;
    const int64_t difference = (pts - reference) % kRange;
    if (difference > kRange / 2) return difference - kRange;
    return difference < -kRange / 2 ? difference + kRange : difference;
}

/// How many pictures, with the first, may be presented in another order than that of the stream.
size_t count_run(std::span<const Entry> entries, bool has_free_order) {
    constexpr int64_t kMaxReordering = kTicksPerSecond / 2;
    const Entry& head = entries.front();
    const bool takes_p_pictures = has_free_order && head.has(AU_I_PICTURE | AU_P_PICTURE);
    const auto ends_run = [&](const Entry& entry) {
        if (entry.has(takes_p_pictures ? AU_I_PICTURE : AU_I_PICTURE | AU_P_PICTURE)) return true;
        if (head.pts < 0 || entry.pts < 0) return false;
        const int64_t lead = pts_difference(head.pts, entry.pts);
        return lead < 0 || lead > kMaxReordering;
    };
    return static_cast<size_t>(std::find_if(entries.begin() + 1, entries.end(), ends_run) - entries.begin());
}

/// Sorts the numbers of a run of pictures by their time stamps, or by their order counts where those are lacking.
void sort_run(const StreamIndex& index, std::span<uint32_t> numbers, std::vector<int64_t>& keys) {
    const uint32_t first = numbers.front();
    const std::span run = std::span(index.entries).subspan(first, numbers.size());
    const bool has_times =
        !index.is_legacy && std::ranges::all_of(run, [](const Entry& entry) { return entry.pts >= 0; });
    keys.assign(1, 0);
    for (size_t at = 1; at < run.size(); ++at) {
        keys.push_back(has_times ? pts_difference(run[at].pts, run.front().pts)
                                 : keys.back() + static_cast<int16_t>(run[at].order - run[at - 1].order));
    }
    std::ranges::sort(numbers, {}, [&](uint32_t number) { return std::pair(keys[number - first], number); });
}

/// Takes the numbers of entries that follow each other in the stream.
void reorder_index(const StreamIndex& index, std::span<uint32_t> numbers, bool has_free_order) {
    std::vector<int64_t> keys;
    while (!numbers.empty()) {
        const size_t count =
            count_run(std::span(index.entries).subspan(numbers.front(), numbers.size()), has_free_order);
        const std::span run = numbers.first(count);
        if (has_free_order) {
            sort_run(index, run, keys);
        } else {
            std::rotate(run.begin(), run.begin() + 1, run.end());
        }
        numbers = numbers.subspan(count);
    }
}

/// Counts back from the first time stamp to the first entry.
double starting_time(const StreamIndex& index) {
    for (size_t place = 0; place < index.presentation_order.size(); ++place) {
        const Entry& entry = index.entries[index.presentation_order[place]];
        if (entry.pts >= 0) return static_cast<double>(entry.pts) - static_cast<double>(place) * entry.duration;
    }
    return 0;
}

void fix_entry_time(Entry& entry, RunningTime& running, bool is_video) {
    const bool has_own_time = entry.pts >= 0 && (!is_video || entry.has(AU_TIMECODE));
    const double pts = has_own_time ? static_cast<double>(entry.pts) : running.next_pts;
    double presentation_time = pts;
    if (running.previous_pts >= 0) {
        double step = pts - running.previous_pts;
        if (step <= 0 || step > kTicksPerSecond) {
            entry.flags |= AU_DISCONTINUITY;
            step = entry.duration;
        }
        presentation_time = running.previous_presentation_time + step;
    }
    entry.pts = common::truncated(pts);
    entry.presentation_time = common::truncated(presentation_time);
    running = {pts + entry.duration, pts, presentation_time};
}

void fix_index_timestamps(StreamIndex& index, size_t first, bool is_video) {
    if (first == 0) index.running_time = {.next_pts = starting_time(index)};
    for (const uint32_t number : std::span(index.presentation_order).subspan(first))
        fix_entry_time(index.entries[number], index.running_time, is_video);
}

/// Makes each entry from a place in the presentation order on last until the next, and stretches the extent over them.
void sum_index_durations(StreamExtent& extent, StreamIndex& index, size_t first) {
    const auto presented = [&](size_t place) -> Entry& { return index.entries[index.presentation_order[place]]; };
    const size_t count = index.presentation_order.size();
    if (first >= count) return;

    if (first == 0) extent = {.first_pts = presented(0).presentation_time, .first_position = presented(0).position};
    for (size_t place = first; place < count; ++place) {
        const Entry& entry = presented(place);
        if (place > 0)
            presented(place - 1).duration =
                static_cast<double>(entry.presentation_time - presented(place - 1).presentation_time);
        extent.first_position = std::min(extent.first_position, entry.position);
        extent.last_position = std::max(extent.last_position, entry.position);
    }
    const Entry& last = presented(count - 1);
    extent.last_pts = last.presentation_time;
    extent.duration = extent.last_pts - extent.first_pts + common::truncated(last.duration);
}

/// The times are final as they stand. An entry without one is never presented.
void adopt_stored_times(StreamExtent& extent, StreamIndex& index) {
    std::vector<uint32_t>& order = index.presentation_order;
    const auto time_of = [&](uint32_t number) { return index.entries[number].presentation_time; };
    order.resize(index.entries.size());
    std::iota(order.begin(), order.end(), 0U);
    std::ranges::stable_sort(order, {}, time_of);
    sum_index_durations(extent, index, 0);

    auto number = order.begin();
    for (; number != order.end() && time_of(*number) < 0; ++number) index.entries[*number].duration = 0;
    const int64_t first_time = number != order.end() ? time_of(*number) : kNoTime;
    extent.duration = first_time >= 0 ? extent.duration - (first_time - extent.first_pts) : 0;
    extent.first_pts = first_time;
}

}  // namespace

void finalize_stream_index(stream_struct& stream, StreamIndex& index, size_t end) {
    const size_t first = index.presentation_order.size();
    if (end <= first) return;
    index.presentation_order.resize(end);
    const std::span numbers = std::span(index.presentation_order).subspan(first);
    std::iota(numbers.begin(), numbers.end(), static_cast<uint32_t>(first));
    if (stream.is_video() && stream.has_b_pictures) reorder_index(index, numbers, stream.has_nal_units());
    fix_index_timestamps(index, first, stream.is_video());
    sum_index_durations(stream.extent, index, first);
}

void finalize_loaded_index(stream_struct& stream, StreamIndex& index) {
    const StreamExtent scanned = stream.extent;
    if (index.is_legacy) {
        finalize_stream_index(stream, index, index.entries.size());
    } else {
        adopt_stored_times(stream.extent, index);
    }
    StreamExtent& extent = stream.extent;
    if (scanned.first_pts >= 0 && (extent.first_pts < 0 || scanned.first_pts < extent.first_pts))
        extent.first_pts = scanned.first_pts;
    extent.first_position = std::min(extent.first_position, scanned.first_position);
}

}  // namespace engine
