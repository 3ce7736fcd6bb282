#include "engine/open/tail_scan.h"

#include "common/scoped_value.h"
#include "engine/demux/delivery.h"
#include "engine/open/duration.h"

namespace engine {
namespace {

using common::kMiB;

void collect_tail_au(input_stream_struct& input, const au_struct& published) {
    input.release(published);
    if (published.lead_bytes > 0) return;
    au_struct unit = published;
    estimate_es_pts(input, unit);
    input.queue.push_back(unit);
}

/// One second of data, or a hundredth of it where the rates are not known.
int64_t first_window(const parser_struct& parser) {
    constexpr int64_t kMinWindow = 100 * common::kKiB;
    constexpr int64_t kMaxGuess = 10 * kMiB;
    int64_t bit_rate = 0;
    bool has_all_rates = true;
    for (const auto& input : parser.streams) {
        const stream_struct& stream = input->stream;
        if (!stream.is_video() && !stream.is_audio()) continue;
        const int64_t rate =
            stream.is_video() ? stream.format_block.video.bit_rate : int64_t{stream.format.byte_rate} * 8;
        has_all_rates &= rate > 0;
        bit_rate += rate;
    }
    if (has_all_rates && bit_rate > 0 && bit_rate <= INT32_MAX) return std::max(bit_rate / 8, kMinWindow);
    const container::FileList& files = parser.media.files;
    return std::clamp<int64_t>((files.data_end - files.data_start) / 100, 1, kMaxGuess);
}

/// Of a large input only the last fifth is worth reading: beyond that, an index costs little more.
int64_t widest_window(const container::FileList& files) {
    constexpr int64_t kSmallInput = 25 * kMiB;
    const int64_t size = files.data_end - files.data_start;
    return size > kSmallInput ? size / 5 : files.data_end;
}

DurationResult read_window(parser_struct& parser, int64_t window) {
    DurationResult verdict = DurationResult::found;
    parser.seek_position(std::max<int64_t>(parser.media.files.data_end - window, 0));
    if (parser.run_to_end() == Step::error) return DurationResult::hopeless;
    for (const auto& input : parser.streams) {
        const stream_struct& stream = input->stream;
        if (stream.extent.duration != 0) continue;
        if (compute_stream_duration(*input) == DurationResult::hopeless) return DurationResult::hopeless;
        if (stream.extent.duration == 0 && (stream.is_video() || stream.is_audio())) verdict = DurationResult::unknown;
    }
    return verdict;
}

bool find_durations(parser_struct& parser) {
    const int64_t step = first_window(parser);
    const int64_t widest = widest_window(parser.media.files);
    // Each window is read anew, so the steps grow with it to keep the whole search linear.
    for (int64_t window = step;; window = std::min(window + std::max(step, window / 4), widest)) {
        const DurationResult result = read_window(parser, window);
        if (result != DurationResult::unknown || window >= widest) return result == DurationResult::found;
    }
}

/// Follows the time stamps of one stream from place to place.
struct ContinuityCheck {
    /// The first time stamp since the parser was moved; kNoTime while there is none.
    int64_t next_pts() {
        const UnitQueue& units = input->queue;
        while (untimed_units < units.size() && units[untimed_units].pts < 0) ++untimed_units;
        return untimed_units < units.size() ? units[untimed_units].pts : kNoTime;
    }

    /// Takes that time stamp. False when it is not later than the one before.
    bool advance() {
        const int64_t pts = next_pts();
        untimed_units = 0;
        return input->queue.empty() || (pts >= 0 && pts > std::exchange(last_pts, pts));
    }

    const input_stream_struct* input;
    int64_t last_pts;
    size_t untimed_units = 0;
};

bool check_pts_continuity(parser_struct& parser) {
    const bool has_video =
        std::ranges::any_of(parser.streams, [](const auto& input) { return input->stream.is_video(); });
    std::vector<ContinuityCheck> checks;
    for (const auto& input : parser.streams)
        if (has_video ? input->stream.is_video() : input->stream.is_audio())
            checks.push_back({input.get(), input->stream.extent.first_pts});

    const container::FileList& files = parser.media.files;
    const int places = parser.media.is_vob ? 20 : 5;
    for (int place = 1; place <= places; ++place) {
        parser.seek_position(files.data_start + (files.data_end - files.data_start) / (places + 1) * place);
        parser.run_until(
            [&] { return std::ranges::all_of(checks, [](ContinuityCheck& check) { return check.next_pts() >= 0; }); });
        if (parser.failed()) return false;
        parser.flush_streams_at_eof();
        if (!std::ranges::all_of(checks, &ContinuityCheck::advance)) return false;
    }
    return true;
}

}  // namespace

bool scan_durations_from_end(parser_struct& parser) {
    const common::ScopedValue unit_hook(parser.on_unit, collect_tail_au);
    for (const auto& input : parser.streams) input->stream.extent.duration = 0;
    if (!find_durations(parser)) return false;
    return parser.media.is_elementary() || parser.media.files.growing || check_pts_continuity(parser);
}

}  // namespace engine
