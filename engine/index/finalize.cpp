#include "engine/index/finalize.h"

#include <array>
#include <functional>
#include <map>
#include <numeric>

namespace engine {
namespace {

using Entry = au_index_entry_struct;
using Segment = ProgramTimeLine::Segment;
using common::is_time;
using common::kClockRange;
using common::kTicksPerSecond;

/// Pictures may be presented this long after some that follow them in the stream.
constexpr int64_t kMaxReordering = 2 * kTicksPerSecond;
/// A run of this many time stamps or fewer that those around it contradict is damaged, not a new start of the clock.
constexpr size_t kMaxDamagedRun = 4;
/// A stream whose first time stamp lies this close to its program's begins on the same turn of the clock, so that
/// sound stamped just before a wrap stays beside pictures stamped just after it.
constexpr int64_t kNearStart = 60 * kTicksPerSecond;

/// How far apart two time stamps are, over a wrap of the clock too.
int64_t distance(int64_t stamp, int64_t other) {
    return std::abs(common::clock_step(other, stamp));
}

/// Of the stamp and its values in other turns of the clock, the one nearest to `near`. That may lie before 0.
int64_t nearest_turn(int64_t stamp, int64_t near) {
    const int64_t lag = near - stamp + kClockRange / 2;
    const int64_t turns = lag >= 0 ? lag / kClockRange : -((kClockRange - 1 - lag) / kClockRange);
    return stamp + turns * kClockRange;
}

/// Where a stamp lands that does not follow on from its stream's last time, `last`: on the turn of the clock of that
/// time, so that the stamps of a program read in one direction within each turn, and a jump goes on the way they read,
/// forward by more than half a turn or back past the clock's 0 too. The turns are counted from a minute before the
/// program's first stamp, or from 0 of the clock where that lies less than a minute after it.
int64_t on_its_turn(int64_t stamp, int64_t last, int64_t origin) {
    const int64_t first_turn = std::max<int64_t>(origin - kNearStart, 0);
    const int64_t from_first = last - first_turn;
    const int64_t turn_start = first_turn + (from_first < 0 ? 0 : from_first / kClockRange) * kClockRange;
    return turn_start + ((stamp - turn_start) % kClockRange + kClockRange) % kClockRange;
}

/// Which of the stamps, in the order of the stream, its own neighbours take for damage: those of a short run whose
/// neighbours agree with each other and not with it, or that a long run follows or precedes at one end of the stream.
/// Short runs that follow one another, such as stamps damaged each in its own way, count as one run.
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

/// The first entry of the stream's first run of time stamps that is too long to be damage, or else its first entry
/// with a time stamp; null when it has none.
const Entry* first_sound_stamp(const StreamIndex& index) {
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

/// The entries of one stream that are to have final times, and of those, the ones with a time stamp.
struct StampedUnits {
    StampedUnits(stream_struct& indexed, size_t end) : stream(indexed) {
        StreamIndex& index = *stream.index;
        const size_t first = index.presentation_order.size();
        shown.resize(end > first ? end - first : 0);
        std::iota(shown.begin(), shown.end(), static_cast<uint32_t>(first));
        entries.reserve(shown.size());
        spans.reserve(shown.size());
        for (const uint32_t number : shown) {
            Entry& entry = index.entries[number];
            entry.presentation_time = kNoTime;
            if (is_time(entry.pts)) {
                entries.push_back(&entry);
                spans.push_back(0);
            }
            if (!spans.empty()) spans.back() += entry.duration;
        }
        damaged = find_damaged(entries);
        segments.resize(entries.size());
    }

    RunningTime& running() const { return stream.index->running_time; }

    stream_struct& stream;
    /// In the order of the stream, which presentation will reorder.
    std::vector<uint32_t> shown;
    std::vector<Entry*> entries;
    /// How long each stamp's unit and the units without one that follow it in the stream last.
    std::vector<double> spans;
    std::vector<bool> damaged;
    /// The segment of the time line that each stamp is in.
    std::vector<uint32_t> segments;
};

/// Whether a stamp of another stream agrees with a run of stamps: it lies near the run, nearer than to the stamps on
/// either side of it. Streams that are stamped at the same place in the input lie this close at most.
bool agrees_with_run(int64_t stamp, std::span<Entry* const> run, const Entry* before, const Entry* after) {
    constexpr int64_t kMaxInterleaving = 2 * kMaxReordering;
    int64_t to_run = INT64_MAX;
    for (const Entry* entry : run) to_run = std::min(to_run, distance(stamp, entry->pts));
    int64_t to_rest = INT64_MAX;
    for (const Entry* entry : {before, after})
        if (entry) to_rest = std::min(to_rest, distance(stamp, entry->pts));
    return to_run <= kMaxInterleaving && to_run < to_rest;
}

/// Whether the program's clock jumped with a run of stamps: whether one of them lies as far ahead of the clock as
/// those beside the run. The first may have the clock of a packet before the jump.
bool clock_bears_out(std::span<Entry* const> run, const Entry* before, const Entry* after) {
    constexpr int64_t kMaxLeadChange = kMaxReordering / common::kTicksPerTimestamp;
    const auto has_lead = [](const Entry* entry) { return entry && entry->clock_lead != Entry::kNoLead; };
    return std::ranges::any_of(run, [&](const Entry* entry) {
        return has_lead(entry) && std::ranges::any_of(std::array{before, after}, [&](const Entry* beside) {
                   return has_lead(beside) &&
                          std::abs(int64_t{entry->clock_lead} - beside->clock_lead) <= kMaxLeadChange;
               });
    });
}

/// Whether the program's clock, or another of its streams at the place in the input where a run of one stream's
/// stamps lies, agrees with the run rather than with the stamps around it.
bool is_borne_out(std::span<const StampedUnits> streams, const StampedUnits& own, size_t first, size_t last) {
    const std::span<Entry* const> run = std::span(own.entries).subspan(first, last - first);
    const Entry* before = first > 0 ? own.entries[first - 1] : nullptr;
    const Entry* after = last < own.entries.size() ? own.entries[last] : nullptr;
    if (clock_bears_out(run, before, after)) return true;
    const int64_t from = run.front()->unit_position();
    const int64_t to = run.back()->unit_position();
    for (const StampedUnits& other : streams) {
        if (&other == &own) continue;
        const std::vector<Entry*>& stamps = other.entries;
        auto begin =
            std::ranges::partition_point(stamps, [&](const Entry* entry) { return entry->unit_position() < from; });
        auto end =
            std::partition_point(begin, stamps.end(), [&](const Entry* entry) { return entry->unit_position() <= to; });
        // The stamps on either side of that place count too.
        if (begin != stamps.begin()) --begin;
        if (end != stamps.end()) ++end;
        if (std::any_of(begin, end,
                        [&](const Entry* entry) { return agrees_with_run(entry->pts, run, before, after); }))
            return true;
    }
    return false;
}

/// A run that its own stream takes for damage is a segment of the program's time line where the program's clock or
/// another of its streams bears it out.
void keep_borne_out_runs(std::span<StampedUnits> streams) {
    for (StampedUnits& own : streams) {
        std::vector<bool>& damaged = own.damaged;
        for (size_t first = 0; first < damaged.size();) {
            if (!damaged[first]) {
                ++first;
                continue;
            }
            size_t last = first;
            while (last < damaged.size() && damaged[last]) ++last;
            if (is_borne_out(streams, own, first, last))
                std::fill(damaged.begin() + first, damaged.begin() + last, false);
            first = last;
        }
    }
}

/// The segment that a stamp joins that does not follow on from its stream's last: that of another stream whose time
/// it meets, the latest if several, or else a new one. A new segment that opens a stream keeps its stamps.
size_t segment_to_join(std::span<const StampedUnits> streams, const StampedUnits& own, int64_t time,
                       ProgramTimeLine& line) {
    const RunningTime& running = own.running();
    std::optional<size_t> joined;
    for (const StampedUnits& other : streams) {
        const RunningTime& theirs = other.running();
        if (&other == &own || !theirs.segment) continue;
        const Segment& segment = line.segments[*theirs.segment];
        // Where the stream's own segment is the other's, the stamp must meet where the other has got to, since it
        // may as well start over on time that both hold.
        const bool meets = theirs.segment == running.segment
                               ? std::abs(time - theirs.held_end) <= kMaxReordering
                               : time >= segment.earliest - kMaxReordering && time <= segment.end + kMaxReordering;
        if (meets && (!joined || *theirs.segment > *joined)) joined = theirs.segment;
    }
    if (joined) return *joined;
    line.segments.push_back({.earliest = time, .end = time});
    if (!running.segment) line.segments.back().shift = 0;
    return line.segments.size() - 1;
}

/// Puts a stamp on its stream's turn of the clock and into a segment of the program's time line.
void place_stamp(std::span<StampedUnits> streams, StampedUnits& own, size_t at, ProgramTimeLine& line) {
    RunningTime& running = own.running();
    Entry& entry = *own.entries[at];
    int64_t time = is_time(running.last_stamp) ? nearest_turn(entry.pts, running.last_stamp) : entry.pts;
    const bool follows_on =
        running.segment && time >= running.held_end - kMaxReordering && time <= running.held_end + kMaxReordering;
    if (running.has_stamps && !follows_on) time = on_its_turn(entry.pts, running.last_stamp, line.origin);
    running.last_stamp = time;
    running.has_stamps = true;

    const int64_t end = time + common::truncated(own.spans[at]);
    if (follows_on) {
        running.held_end = std::max(running.held_end, end);
    } else {
        running.segment = segment_to_join(streams, own, time, line);
        running.held_end = end;
    }
    Segment& segment = line.segments[*running.segment];
    segment.earliest = std::min(segment.earliest, time);
    segment.end = std::max(segment.end, end);
    entry.presentation_time = time;
    own.segments[at] = static_cast<uint32_t>(*running.segment);
}

/// Places the stamps of all the streams in the order of the input, so that a stream that jumps finds the segment
/// that another has begun at the same place.
void find_segments(std::span<StampedUnits> streams, ProgramTimeLine& line) {
    std::vector<size_t> next(streams.size());
    for (;;) {
        std::optional<size_t> chosen;
        int64_t position = INT64_MAX;
        for (size_t number = 0; number < streams.size(); ++number) {
            const StampedUnits& stream = streams[number];
            size_t& at = next[number];
            while (at < stream.entries.size() && stream.damaged[at]) ++at;
            if (at < stream.entries.size() && stream.entries[at]->unit_position() < position) {
                position = stream.entries[at]->unit_position();
                chosen = number;
            }
        }
        if (!chosen) return;
        place_stamp(streams, streams[*chosen], next[*chosen]++, line);
    }
}

/// How far a segment that begins at `start` must move so that it does not start over on time that is taken, deeper
/// than pictures can be shown before others.
int64_t clearing_shift(const std::map<int64_t, int64_t>& taken, int64_t start) {
    int64_t time = start;
    for (auto after = taken.upper_bound(time); after != taken.begin(); after = taken.upper_bound(time)) {
        const int64_t end = std::prev(after)->second;
        if (end - time <= kMaxReordering) break;
        time = end;
    }
    return time - start;
}

/// Adds a stretch to those taken; stretches that meet are one.
void take(std::map<int64_t, int64_t>& taken, int64_t start, int64_t end) {
    auto next = taken.upper_bound(start);
    if (next != taken.begin() && std::prev(next)->second >= start) start = (--next)->first;
    for (; next != taken.end() && next->first <= end; next = taken.erase(next)) end = std::max(end, next->second);
    taken.emplace(start, end);
}

/// Gives every segment that has none the shift that keeps it off the time that those before it take.
void decide_shifts(ProgramTimeLine& line) {
    std::map<int64_t, int64_t> taken;
    for (Segment& segment : line.segments) {
        if (!segment.shift) segment.shift = clearing_shift(taken, segment.earliest);
        take(taken, segment.earliest + *segment.shift, segment.end + *segment.shift);
    }
}

/// A unit that has a time stamp is presented at that time, where the program's other streams and the stamps around
/// it do not all take it for damage: its unit is then timed as those without one. Where the program's stamps start
/// over on time that its units hold already, the segment that starts over moves on as a whole, in every stream.
void take_stamped_times(std::span<StampedUnits> streams, ProgramTimeLine& line) {
    keep_borne_out_runs(streams);
    find_segments(streams, line);
    decide_shifts(line);
    for (StampedUnits& stream : streams)
        for (size_t at = 0; at < stream.entries.size(); ++at)
            if (!stream.damaged[at]) stream.entries[at]->presentation_time += *line.segments[stream.segments[at]].shift;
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

/// The first time stamp of the program's streams, in the order of the input, that is too long a run to be damage.
int64_t find_origin(std::span<const StampedUnits> streams) {
    int64_t origin = kNoTime;
    int64_t position = INT64_MAX;
    for (const StampedUnits& stream : streams) {
        const Entry* first = first_sound_stamp(*stream.stream.index);
        if (first && first->unit_position() < position) {
            position = first->unit_position();
            origin = first->pts;
        }
    }
    return origin;
}

/// Puts the stream's entries that have times into presentation order, times those without one, and adds them to the
/// order of those that are final.
void settle_stream(StampedUnits& units) {
    stream_struct& stream = units.stream;
    StreamIndex& index = *stream.index;
    std::vector<uint32_t>& shown = units.shown;
    if (stream.is_video() && stream.has_b_pictures) {
        if (has_order_counts(stream)) {
            sort_by_order_count(index, shown);
        } else {
            defer_anchor_pictures(index, shown);
        }
    }
    time_other_entries(index, shown);

    std::vector<uint32_t>& order = index.presentation_order;
    const size_t first = order.size();
    const auto time_of = [&](uint32_t number) { return index.entries[number].presentation_time; };
    sort_where_out_of_order(shown, time_of);
    order.insert(order.end(), shown.begin(), shown.end());
    const auto settled = order.begin() + static_cast<std::ptrdiff_t>(first);
    const auto changed = std::ranges::upper_bound(order.begin(), settled, time_of(shown.front()), {}, time_of);
    std::inplace_merge(order.begin(), settled, order.end(),
                       [&](uint32_t a, uint32_t b) { return time_of(a) < time_of(b); });
    sum_index_durations(stream.extent, index, static_cast<size_t>(changed - order.begin()));
}

}  // namespace

void finalize_program_index(std::span<const IndexedStream> streams, ProgramTimeLine& line) {
    std::vector<StampedUnits> units;
    units.reserve(streams.size());
    for (const IndexedStream& stream : streams) {
        StreamIndex& index = *stream.stream->index;
        if (index.presentation_order.empty()) index.running_time = {};
        if (stream.end > index.presentation_order.size()) units.emplace_back(*stream.stream, stream.end);
    }
    if (units.empty()) return;
    if (!is_time(line.origin)) line.origin = find_origin(units);
    for (StampedUnits& stream : units) {
        RunningTime& running = stream.running();
        const Entry* first = first_sound_stamp(*stream.stream.index);
        if (!running.has_stamps && is_time(line.origin) && first && distance(first->pts, line.origin) <= kNearStart)
            running.last_stamp = line.origin;
    }
    take_stamped_times(units, line);
    for (StampedUnits& stream : units) settle_stream(stream);
}

void finalize_stream_index(stream_struct& stream, size_t end) {
    ProgramTimeLine line;
    const IndexedStream alone[] = {{&stream, end}};
    finalize_program_index(alone, line);
}

void finalize_loaded_index(stream_struct& stream, StreamIndex& index) {
    const StreamExtent scanned = stream.extent;
    if (index.is_legacy) {
        finalize_stream_index(stream, index.entries.size());
    } else {
        adopt_stored_times(stream.extent, index);
    }
    StreamExtent& extent = stream.extent;
    if (is_time(scanned.first_pts) && (!is_time(extent.first_pts) || scanned.first_pts < extent.first_pts))
        extent.first_pts = scanned.first_pts;
    extent.first_position = std::min(extent.first_position, scanned.first_position);
}

}  // namespace engine
