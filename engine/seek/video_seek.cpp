#include "engine/seek/video_seek.h"

#include <cstdlib>

#include "engine/seek/index_lookup.h"

namespace engine {
namespace {

constexpr const char* kNotFoundMessage = "Unable to find video seek time";

/// Every frame is a key frame, and lies where its number says.
std::optional<Landing> seek_fixed_size_frame(const UnitSearch& search, int64_t time) {
    const stream_struct& stream = search.stream;
    const int64_t first_position = stream.extent.first_position;
    if (time == 0) return Landing{.position = first_position};

    const int64_t frame = (time - stream.extent.first_pts) / std::max<int64_t>(stream.cadence.frame_period, 1);
    const int64_t start = first_position + kAvcIntraHeaderSize;
    if (frame > (search.parser.media.files.data_end - start) / stream.fixed_frame_size)
        return search.refuse(kInvalidVideoTimeMessage);
    return Landing{.position = start + frame * stream.fixed_frame_size, .target_time = time, .result_time = time};
}

Landing landing_at(const StreamIndex& index, size_t restart, size_t target) {
    return {.position = index.entries[restart].position,
            .target_time = index.entries[target].presentation_time,
            .result_time = index.entries[restart].presentation_time};
}

/// A time after the last picture's start still counts if it rounds to a picture's number. The pictures are counted
/// back from the last, since there may be gaps in the stream before it.
std::optional<Landing> seek_past_last_entry(const UnitSearch& search, const StreamIndex& index, int64_t time) {
    const stream_struct& stream = search.stream;
    const int64_t places_after =
        common::rounded(static_cast<double>(time - stream.extent.last_pts) /
                        static_cast<double>(std::max<int64_t>(stream.cadence.frame_period, 1)));
    const int64_t place = std::ssize(index.presentation_order) - 1 + places_after;
    if (index.is_legacy || place < 0 || place >= std::ssize(index.presentation_order))
        return search.refuse(kInvalidVideoTimeMessage);
    const size_t target = index.presentation_order[place];
    return landing_at(index, find_random_access_entry(index, target), target);
}

std::optional<Landing> seek_by_index(UnitSearch& search, int64_t time, uint8_t option) {
    const stream_struct& stream = search.stream;
    if (!stream.index) return search.refuse(kNotFoundMessage);
    const StreamIndex& index = *stream.index;
    if (time > stream.extent.last_pts) return seek_past_last_entry(search, index, time);
    const std::optional<size_t> target = index.find_entry_by_time(time);
    if (!target) return search.refuse(kNotFoundMessage);

    const size_t restart = index_seek_position(stream, index, *target, option);
    Landing landing = landing_at(index, restart, *target);
    if (const uint32_t ordinal = index.entries[restart].offset; index.is_legacy && ordinal > 0) {
        search.move_to(landing.position);
        for (uint32_t read = 0; read < ordinal; ++read)
            if (!search.next_au()) return search.refuse(kNotFoundMessage);
        landing.skip_count = ordinal - 1;
    }
    return landing;
}

/// Finds key frames by reading the stream.
class KeyFrameLocator {
public:
    KeyFrameLocator(UnitSearch& search, uint8_t option)
        : search_(search),
          takes_i_pictures_(option != 0 && common::is_h264_view(search.stream.format_code)),
          tolerance_(search.stream.cadence.frame_period / 4) {}

    /// The last key frame that is not presented after a time. Where the stream has none so early, the key frame that
    /// comes up at that time, as where pictures before the first key frame are shown before it; never another picture.
    std::optional<au_struct> locate_video_keyframe(int64_t time) {
        const SearchWindow window = search_.find_window(time, [&] { return finds_key_frame(time); });
        search_.move_to(window.start);
        std::optional<au_struct> key;
        std::optional<au_struct> previous_key;
        std::optional<au_struct> unit;
        while ((unit = search_.next_timed_au())) {
            if (is_key_frame_for(*unit, time)) previous_key = std::exchange(key, unit);
            if (unit->pts >= (key ? time - tolerance_ : time)) break;
        }
        if (!key) return unit && is_key_frame(*unit) && unit->packet_file_pos < window.stop ? unit : std::nullopt;
        return previous_key && !is_found_again(*key) ? previous_key : key;
    }

private:
    bool is_key_frame(const au_struct& unit) const {
        return takes_i_pictures_ ? unit.has(AU_I_PICTURE) : search_.stream.is_random_access(unit.flags);
    }
    bool is_key_frame_for(const au_struct& unit, int64_t time) const {
        return is_key_frame(unit) && unit.pts <= time + tolerance_;
    }

    bool finds_key_frame(int64_t time) {
        while (const std::optional<au_struct> unit = search_.next_timed_au()) {
            if (is_key_frame_for(*unit, time)) return true;
            if (unit->pts >= time) break;
        }
        return false;
    }

    /// What marks a key frame may lie in transport packets before the one that the unit is said to begin in.
    bool is_found_again(const au_struct& key) {
        if (search_.parser.media.system_type != SystemType::transport_stream) return true;
        const std::optional<UnitSearch::Reached> again = search_.read_to(key.packet_file_pos, key.file_pos);
        return again && is_key_frame(again->unit);
    }

    UnitSearch& search_;
    bool takes_i_pictures_;
    int64_t tolerance_;
};

std::optional<au_struct> find_key_frame(UnitSearch& search, int64_t time, uint8_t option) {
    const stream_struct& stream = search.stream;
    // Every VOBU of a DVD that has pictures begins with a key frame.
    if (search.parser.navigator.cells()) return search.move_to_vobu(time) ? search.next_timed_au() : std::nullopt;

    KeyFrameLocator locator(search, option);
    const std::optional<au_struct> key = locator.locate_video_keyframe(time);
    if (!key) return search.refuse("Unable to find seek time");
    if (option < 2 || !common::is_h264_view(stream.format_code)) return key;

    const int64_t earlier_time = std::max(time - option * stream.cadence.frame_period, stream.extent.first_pts);
    const std::optional<au_struct> earlier = locator.locate_video_keyframe(earlier_time);
    return earlier && earlier->pts < key->pts ? earlier : key;
}

/// The time of the picture that stands for `time`, among a key frame and those that the search reads after it.
int64_t find_nearest_frame(UnitSearch& search, int64_t key_time, int64_t time) {
    // No picture is presented this much before one that precedes it.
    constexpr int64_t kMaxLead = 2 * common::kTicksPerSecond;
    const int64_t period = search.stream.cadence.frame_period;
    const int64_t tolerance = std::max<int64_t>(period / 4 * 3, 1);
    int64_t best = key_time;
    for (int64_t last = key_time; std::abs(time - best) >= tolerance && last <= time + kMaxLead;) {
        const std::optional<au_struct> unit = search.next_timed_au();
        if (!unit) return std::abs(time - best) < 2 * period ? best : last;
        last = unit->pts;
        if (std::abs(time - last) < std::abs(time - best)) best = last;
    }
    return best;
}

std::optional<Landing> seek_by_search(UnitSearch& search, int64_t time, uint8_t option) {
    const std::optional<au_struct> key = find_key_frame(search, time, option);
    if (!key) return std::nullopt;
    const std::optional<UnitSearch::Reached> reached = search.read_to(key->packet_file_pos, key->file_pos);
    if (!reached) return search.refuse(kNotFoundMessage);
    // The key frame's time stamp may have come in an earlier packet.
    const int64_t key_time = reached->unit.pts >= 0 ? reached->unit.pts : key->pts;
    return Landing{key->packet_file_pos, reached->passed, find_nearest_frame(search, key_time, time), key_time};
}

std::optional<Landing> seek_video_time(UnitSearch& search, int64_t time, uint8_t option) {
    return search.parser.uses_index() ? seek_by_index(search, time, option) : seek_by_search(search, time, option);
}

}  // namespace

std::optional<Landing> seek_video(UnitSearch& search, int64_t time, uint8_t option) {
    if (search.stream.fixed_frame_size > 0) return seek_fixed_size_frame(search, time);
    return seek_video_time(search, time, option);
}

}  // namespace engine
