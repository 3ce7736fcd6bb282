#include "engine/index/finalize.h"

#include <functional>
#include <map>
#include <numeric>
#include <span>

namespace engine {
namespace {

using Entry = au_index_entry_struct;
using common::is_time;
using common::kTicksPerSecond;

/// Time stamps count at 90 kHz in 33 bits, and then start again at 0.
constexpr int64_t kClockRange = (int64_t{1} << 33) * common::kTicksPerTimestamp;

/// Pictures may be presented this long after some that follow them in the stream.
constexpr int64_t kMaxReordering = 2 * kTicksPerSecond;
/// A run of this many time stamps or fewer that those around it contradict is damaged, not a new start of the clock.
constexpr size_t kMaxDamagedRun = 4;

/// The time that a stamp stands for: of the stamp and its values in other turns of the clock, the one nearest to the
/// stream's last time. That may lie before 0, as the times of pictures shown before the first do.
int64_t unwrapped(int64_t stamp, int64_t last_time) {
    if (!is_time(last_time)) return stamp;
    const int64_t lag = last_time - stamp + kClockRange / 2;
    const int64_t turns = lag >= 0 ? lag / kClockRange : -((kClockRange - 1 - lag) / kClockRange);
    return stamp + turns * kClockRange;
}

/// How far apart two time stamps are, over a wrap of the clock too.
int64_t distance(int64_t stamp, int64_t other) {
    const int64_t difference = std::abs(stamp - other) % kClockRange;
    return std::min(difference, kClockRange - difference);
}

/// Which of the stamps, in the order of the stream, are damaged: those of a short run whose neighbours agree with each
/// other and not with it, or that a long run follows or precedes at one end of the stream. Short runs that follow one
/// another, such as stamps damaged each in its own way, count as one run.
std::vector<bool> find_damaged(const std::vector<Entry*>& stamped) {
    std::vector<size_t> run_starts = {0};
    for (size_t at = 1; at < stamped.size(); ++at)
        if (distance(stamped[at - 1]->pts, stamped[at]->pts) > kMaxReordering) run_starts.push_back(at);
    run_starts.push_back(stamped.size());

    std::vector<bool> damaged(stamped.size());
    const size_t run_count = run_starts.size() - 1;
    const auto is_long = [&](size_t run) { return run_starts[run + 1] - run_starts[run] > kMaxDamagedRun; };
    // Whether the runs from `first` up to `last` are short enough together, and contradicted by those around them.
    const auto is_contradicted = [&](size_t first, size_t last) {
        if (run_starts[last] - run_starts[first] > kMaxDamagedRun || (first == 0 && last == run_count)) return false;
        if (first == 0) return is_long(last);
        if (last == run_count) return is_long(first - 1);
        return distance(stamped[run_starts[first] - 1]->pts, stamped[run_starts[last]]->pts) <= kMaxReordering;
    };
    for (size_t run = 0; run < run_count;) {
        if (is_long(run)) {
            ++run;
            continue;
        }
        size_t last = run;
        while (last < run_count && !is_long(last)) ++last;
        if (is_contradicted(run, last)) {
            std::fill(damaged.begin() + run_starts[run], damaged.begin() + run_starts[last], true);
        } else {
            for (size_t one = run; one < last; ++one)
                if (is_contradicted(one, one + 1))
                    std::fill(damaged.begin() + run_starts[one], damaged.begin() + run_starts[one + 1], true);
        }
        run = last;
    }
    return damaged;
}

}  // namespace

const au_index_entry_struct* first_sound_stamp(const StreamIndex& index) {
    const Entry* first = nullptr;
    const Entry* run_start = nullptr;
    const Entry* previous = nullptr;
    size_t run_length = 0;
    for (const Entry& entry : index.entries) {
        if (!is_time(entry.pts)) continue;
        if (!first) first = &entry;
        if (!previous || distance(previous->pts, entry.pts) > kMaxReordering) {
            run_start = &entry;
            run_length = 0;
        }
        previous = &entry;
        if (++run_length > kMaxDamagedRun) return run_start;
    }
    return first;
}

namespace {

/// How far a time must move so that it lies in none of the stretches of the time line that are taken.
int64_t overlap(const std::map<int64_t, int64_t>& taken, int64_t time) {
    const auto after = taken.upper_bound(time);
    if (after == taken.begin()) return 0;
    const int64_t end = std::prev(after)->second;
    return time < end ? end - time : 0;
}

/// A unit that has a time stamp is presented at that time. Where the stamps start over on a stretch of the time line
/// that units have taken already, they move on by as much as it takes for each time to stay that of one unit. A short
/// run of stamps that those around it contradict is damaged: its units are timed as those without one.
void take_stamped_times(StreamIndex& index, std::span<const uint32_t> numbers) {
    std::vector<Entry*> stamped;
    // How long each stamp's unit and the units without one that follow it in the stream last.
    std::vector<double> spans;
    for (const uint32_t number : numbers) {
        Entry& entry = index.entries[number];
        entry.presentation_time = kNoTime;
        if (is_time(entry.pts)) {
            stamped.push_back(&entry);
            spans.push_back(0);
        }
        if (!spans.empty()) spans.back() += entry.duration;
    }
    const std::vector<bool> damaged = find_damaged(stamped);

    RunningTime& running = index.running_time;
    for (size_t at = 0; at < stamped.size(); ++at) {
        if (damaged[at]) continue;
        Entry& entry = *stamped[at];
        running.last_stamp = unwrapped(entry.pts, running.last_stamp);
        int64_t time = running.last_stamp + running.restart_shift;
        const bool starts_over = is_time(running.latest_time) && (time < running.latest_time - kMaxReordering ||
                                                                  time > running.latest_end + kMaxReordering);
        if (starts_over) running.close_stretch();
        if (starts_over || !is_time(running.latest_time) || time > running.latest_time) {
            if (const int64_t shift = overlap(running.taken, time); shift > 0) {
                running.close_stretch();
                running.restart_shift += shift;
                time += shift;
            }
        }
        entry.presentation_time = time;
        if (!is_time(running.earliest_time) || time < running.earliest_time) running.earliest_time = time;
        if (!is_time(running.latest_time) || time >= running.latest_time) {
            running.latest_time = time;
            running.latest_end = time + common::truncated(spans[at]);
        }
    }
}

/// Sorts as std::stable_sort does, but moves only the stretches that are out of order: in the presentation order of a
/// stream those are few and short, around each restart of the clock. Where they are not, it sorts the whole.
template <typename Key>
void sort_where_out_of_order(std::span<uint32_t> numbers, Key key) {
    const auto less = [&](uint32_t a, uint32_t b) { return key(a) < key(b); };
    const auto end = numbers.end();
    std::ptrdiff_t budget = std::ssize(numbers);
    for (auto sorted_end = std::is_sorted_until(numbers.begin(), end, less); sorted_end != end;) {
        // The numbers that follow and belong before the last of those in order, and the first place they may go.
        const auto last = key(sorted_end[-1]);
        auto lowest = key(*sorted_end);
        auto high = sorted_end;
        for (; high != end && key(*high) < last; ++high) lowest = std::min(lowest, key(*high));
        const auto low = std::upper_bound(numbers.begin(), sorted_end, lowest,
                                          [&](const auto& value, uint32_t number) { return value < key(number); });
        budget -= high - low;
        if (budget < 0) return std::stable_sort(numbers.begin(), end, less);
        std::stable_sort(low, high, less);
        sorted_end = std::is_sorted_until(high - 1, end, less);
    }
}

/// The stamp that a stream's first stamp is taken to follow: that of the input, when the two lie close enough to be
/// of one time line, so that a stream that begins just before a wrap of the clock and one that begins just after it
/// lie on the same turn.
int64_t starting_stamp(const StreamIndex& index, int64_t input_start) {
    constexpr int64_t kNear = 60 * kTicksPerSecond;
    const Entry* first = first_sound_stamp(index);
    if (!is_time(input_start) || !first) return kNoTime;
    return distance(first->pts, input_start) <= kNear ? input_start : kNoTime;
}

/// H.264 in all its forms and HEVC count their pictures in the order in which they are shown.
bool has_order_counts(const stream_struct& stream) {
    return stream.has_nal_units() || stream.format_code == FormatCode::h264_mvc;
}

/// By picture order count, which starts again at each IDR picture. A count that has lost its high bits is taken as
/// the nearest to the one before.
void sort_by_order_count(const StreamIndex& index, std::span<uint32_t> numbers) {
    const uint32_t first = numbers.front();
    std::vector<std::pair<int64_t, int64_t>> keys;
    keys.reserve(numbers.size());
    for (const uint32_t number : numbers) {
        const Entry& entry = index.entries[number];
        if (keys.empty() || entry.has(AU_IDR)) {
            keys.emplace_back(keys.empty() ? 0 : keys.back().first + 1, entry.order);
        } else {
            const auto step = static_cast<int16_t>(entry.order - index.entries[number - 1].order);
            keys.emplace_back(keys.back().first, keys.back().second + step);
        }
    }
    sort_where_out_of_order(numbers, [&](uint32_t number) { return keys[number - first]; });
}

/// Each anchor picture is presented after the B pictures that follow it in the stream.
void defer_anchor_pictures(const StreamIndex& index, std::span<uint32_t> numbers) {
    const std::vector<uint32_t> decoded(numbers.begin(), numbers.end());
    std::optional<uint32_t> held;
    auto shown = numbers.begin();
    for (const uint32_t number : decoded) {
        if (index.entries[number].has(AU_B_PICTURE)) {
            *shown++ = number;
        } else if (const std::optional<uint32_t> previous = std::exchange(held, number)) {
            *shown++ = *previous;
        }
    }
    if (held) *shown = *held;
}

/// Where the units without a time stamp that are presented before the first with one begin: as long before it as
/// they last, even if that is before 0.
double leading_time(const StreamIndex& index, std::span<const uint32_t> shown) {
    double elapsed = 0;
    for (const uint32_t number : shown) {
        const Entry& entry = index.entries[number];
        if (is_time(entry.presentation_time)) return static_cast<double>(entry.presentation_time) - elapsed;
        elapsed += entry.duration;
    }
    return 0;
}

/// Gives times to a run of units without a time stamp that begins at `start`, before the unit `next`, if any: on from
/// the start where the run fills the time up to `next`, or else, since a gap or a restart of the clock then lies before
/// the last key picture of the run, back from `next` for the units from that picture on. Returns when the run ends.
double time_run(StreamIndex& index, std::span<const uint32_t> run, double start, const Entry* next) {
    // Far more than the frame rate of a stream is ever off, and far less than a gap.
    constexpr double kSlack = kTicksPerSecond / 2.0;
    const auto duration_of = [&](uint32_t number) { return index.entries[number].duration; };
    const double next_time = next ? static_cast<double>(next->presentation_time) : 0;
    size_t counted_back = run.size();
    if (next &&
        std::abs(std::transform_reduce(run.begin(), run.end(), start, std::plus{}, duration_of) - next_time) > kSlack) {
        const auto key = std::find_if(run.rbegin(), run.rend(),
                                      [&](uint32_t number) { return index.entries[number].has(AU_RANDOM_ACCESS); });
        if (key != run.rend()) counted_back = static_cast<size_t>(run.rend() - key - 1);
    }
    for (const uint32_t number : run.first(counted_back)) {
        index.entries[number].presentation_time = common::truncated(start);
        start += duration_of(number);
    }
    if (counted_back == run.size()) return start;
    double time = next_time;
    const std::span<const uint32_t> later = run.subspan(counted_back);
    for (auto number = later.rbegin(); number != later.rend(); ++number) {
        time -= duration_of(*number);
        index.entries[*number].presentation_time = common::truncated(time);
    }
    return next_time;
}

/// Gives the units without a time stamp the times that follow from the units presented before and after them, or,
/// before the first unit with one, the time that leads up to it. Marks the time stamps that do not follow on from the
/// last.
void time_other_entries(StreamIndex& index, std::span<const uint32_t> shown) {
    RunningTime& running = index.running_time;
    double next_time = running.next_time ? *running.next_time : leading_time(index, shown);
    const auto is_timed = [&](uint32_t number) { return is_time(index.entries[number].presentation_time); };
    for (auto place = shown.begin(); place != shown.end();) {
        if (!is_timed(*place)) {
            const auto stop = std::find_if(place, shown.end(), is_timed);
            const Entry* next = stop == shown.end() ? nullptr : &index.entries[*stop];
            next_time = time_run(index, std::span(place, stop), next_time, next);
            place = stop;
            continue;
        }
        Entry& entry = index.entries[*place++];
        const int64_t step = entry.pts - running.previous_stamp;
        if (is_time(running.previous_stamp) && (step <= 0 || step > kTicksPerSecond)) entry.flags |= AU_DISCONTINUITY;
        running.previous_stamp = entry.pts;
        next_time = static_cast<double>(entry.presentation_time) + entry.duration;
    }
    running.next_time = next_time;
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
    sort_where_out_of_order(order,
                            [&](uint32_t number) { return std::pair(is_time(time_of(number)), time_of(number)); });
    sum_index_durations(extent, index, 0);

    auto number = order.begin();
    for (; number != order.end() && !is_time(time_of(*number)); ++number) index.entries[*number].duration = 0;
    const int64_t first_time = number != order.end() ? time_of(*number) : kNoTime;
    extent.duration = is_time(first_time) ? extent.duration - (first_time - extent.first_pts) : 0;
    extent.first_pts = first_time;
}

}  // namespace

void finalize_stream_index(stream_struct& stream, StreamIndex& index, size_t end, int64_t input_start) {
    std::vector<uint32_t>& order = index.presentation_order;
    const size_t first = order.size();
    if (end <= first) return;
    std::vector<uint32_t> shown(end - first);
    std::iota(shown.begin(), shown.end(), static_cast<uint32_t>(first));
    if (first == 0) index.running_time = {.last_stamp = starting_stamp(index, input_start)};
    take_stamped_times(index, shown);
    if (stream.is_video() && stream.has_b_pictures) {
        if (has_order_counts(stream)) {
            sort_by_order_count(index, shown);
        } else {
            defer_anchor_pictures(index, shown);
        }
    }
    time_other_entries(index, shown);

    const auto time_of = [&](uint32_t number) { return index.entries[number].presentation_time; };
    sort_where_out_of_order(shown, time_of);
    order.insert(order.end(), shown.begin(), shown.end());
    const auto settled = order.begin() + static_cast<std::ptrdiff_t>(first);
    const auto changed = std::ranges::upper_bound(order.begin(), settled, time_of(shown.front()), {}, time_of);
    std::inplace_merge(order.begin(), settled, order.end(),
                       [&](uint32_t a, uint32_t b) { return time_of(a) < time_of(b); });
    sum_index_durations(stream.extent, index, static_cast<size_t>(changed - order.begin()));
}

void finalize_loaded_index(stream_struct& stream, StreamIndex& index) {
    const StreamExtent scanned = stream.extent;
    if (index.is_legacy) {
        finalize_stream_index(stream, index, index.entries.size());
    } else {
        adopt_stored_times(stream.extent, index);
    }
    StreamExtent& extent = stream.extent;
    if (is_time(scanned.first_pts) && (!is_time(extent.first_pts) || scanned.first_pts < extent.first_pts))
        extent.first_pts = scanned.first_pts;
    extent.first_position = std::min(extent.first_position, scanned.first_position);
}

}  // namespace engine
