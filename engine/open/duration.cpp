#include "engine/open/duration.h"

#include <cstdlib>

#include "engine/demux/frame_clock.h"
#include "engine/demux/parser.h"

namespace engine {
namespace {

using common::kTicksPerSecond;
using enum DurationResult;

/// The numbers of the last two units that have one of some flags.
struct LastTwo {
    LastTwo(const UnitQueue& units, uint32_t flags) {
        for (size_t at = 0; at < units.size(); ++at)
            if (units[at].has(flags)) before_last = std::exchange(last, at);
    }

    std::optional<size_t> before_last;
    std::optional<size_t> last;
};

/// Takes the last position from the pictures that follow one with a time. False when an I picture is not later than
/// that.
bool walk_pictures(const input_stream_struct& input) {
    StreamExtent& extent = input.stream.extent;
    int64_t previous = kNoTime;
    for (const au_struct& unit : input.queue) {
        if (previous >= 0) {
            if (unit.has(AU_I_PICTURE) && unit.pts <= previous) return false;
            extent.last_position = std::max(extent.last_position, unit.packet_file_pos);
        }
        previous = unit.pts;
    }
    return true;
}

/// Counts on from the last I picture but one, since the last group may be cut.
DurationResult compute_video_duration(const input_stream_struct& input) {
    const UnitQueue& units = input.queue;
    stream_struct& stream = input.stream;
    const std::optional<size_t> anchor = LastTwo(units, AU_I_PICTURE).before_last;
    if (!anchor || units[*anchor].pts < 1) return unknown;
    const int64_t anchor_pts = units[*anchor].pts;
    if (anchor_pts < stream.extent.first_pts) return hopeless;

    // Each picture counts as long as it is shown, repeated fields included.
    const int64_t period = stream.cadence.frame_period;
    int64_t shown = stream.get_au_duration(units[*anchor].flags);
    for (size_t at = *anchor + 1; at < units.size(); ++at)
        if (units[at].pts > anchor_pts) shown += stream.get_au_duration(units[at].flags);
    const int64_t last_pts = anchor_pts + shown - period;
    const int64_t duration = last_pts - stream.extent.first_pts + period;
    const double frames = static_cast<double>(duration) / kTicksPerSecond * stream.cadence.coded_frame_rate;
    if (common::rounded(frames) < static_cast<int64_t>(stream.analysed_units)) return unknown;
    stream.extent.last_pts = last_pts;
    stream.extent.duration = duration;
    return found;
}

/// Whether the input ends before all the B pictures that are presented ahead of its last anchor.
bool lacks_last_b_pictures(const UnitQueue& units) {
    const auto [before_last, last] = LastTwo(units, AU_I_PICTURE | AU_P_PICTURE);
    if (!before_last || !last) return false;
    const int reference = units[*last].temporal_ref;
    const int previous = units[*before_last].temporal_ref;
    const int expected = reference < previous ? reference : reference - previous - 1;
    return std::cmp_less(units.size() - 1 - *last, expected);
}

/// Whether timecodes can be believed, by the bytes that the stream's bit rate gives for their span.
bool agrees_with_bit_rate(const stream_struct& stream, int64_t span) {
    constexpr uint32_t kUnspecifiedBitRate = 0x3FFFF * 400;
    const bool states_rate =
        stream.format_code == FormatCode::mpeg2_video ||
        (stream.format_code == FormatCode::mpeg1_video && stream.format_block.video.bit_rate != kUnspecifiedBitRate);
    const double expected = stream.format.byte_rate * static_cast<double>(span) / kTicksPerSecond;
    const auto actual = static_cast<double>(stream.extent.last_position);
    const double tolerance = stream.format.constant_bit_rate ? 2 : 16;
    return !states_rate || (expected >= actual / tolerance && expected <= actual * tolerance);
}

/// The sizes of SMPTE RP 2027.
uint32_t avc_intra_frame_size(const stream_struct& stream) {
    const bool is_50_hz = common::is_one_of(stream.cadence.frame_rate_code, FrameRateCode::fps25, FrameRateCode::fps50);
    const uint32_t class_50 = is_50_hz ? 280'576 : 232'448;
    const uint32_t class_100 = is_50_hz ? 568'320 : 472'064;
    const uint32_t size_at_1080_lines = stream.format.avc_intra_class == 1 ? class_50 : class_100;
    return stream.format.height == 1080 ? size_at_1080_lines : size_at_1080_lines / 2;
}

DurationResult compute_avc_intra_duration(stream_struct& stream, int64_t data_end) {
    StreamExtent& extent = stream.extent;
    const uint32_t frame_size = avc_intra_frame_size(stream);
    const int64_t size = data_end + 1 - extent.first_position - kAvcIntraHeaderSize;
    if (stream.format.avc_intra_class == 0 || size % frame_size != 0) return unknown;
    const int64_t last_frame = size / frame_size - 1;
    extent.last_position = data_end;
    extent.last_pts = extent.first_pts + common::rounded(static_cast<double>(last_frame) /
                                                         stream.cadence.coded_frame_rate * kTicksPerSecond);
    extent.duration = extent.last_pts - extent.first_pts + stream.cadence.frame_period;
    stream.fixed_frame_size = frame_size;
    return found;
}

DurationResult compute_video_es_duration(const input_stream_struct& input) {
    const UnitQueue& units = input.queue;
    stream_struct& stream = input.stream;
    int64_t last = kNoTime;
    int64_t before_last = kNoTime;
    size_t i_pictures = 0;
    size_t timecodes = 0;
    for (int64_t previous = kNoTime; const au_struct& unit : units) {
        if (previous >= 0 && unit.pts > last) before_last = std::exchange(last, unit.pts);
        if (previous >= 0 || unit.pts >= 0) {
            i_pictures += unit.has(AU_I_PICTURE) ? 1 : 0;
            timecodes += unit.has(AU_TIMECODE) ? 1 : 0;
        }
        previous = unit.pts;
    }
    if (last < 0) return compute_avc_intra_duration(stream, input.parser.media.files.data_end);

    const int64_t period = stream.cadence.frame_period;
    if (stream.has_b_pictures && before_last >= 0 && lacks_last_b_pictures(units)) last = before_last + period;
    const int64_t span = last - stream.extent.first_pts;
    if (span < 0) return hopeless;
    if (timecodes < i_pictures / 2 || !agrees_with_bit_rate(stream, span)) return unknown;
    const double last_duration = units[units.size() - 1].duration;
    stream.extent.last_pts = last;
    stream.extent.duration = span + (last_duration > 0 ? common::truncated(last_duration) : period);
    return found;
}

/// Whether MPEG audio has frames of other sizes than its bit rate gives, or of another rate than its first, more than
/// damage or a tag explains. Positions then tell no times.
bool has_other_frames(const input_stream_struct& input) {
    constexpr double kMaxPadding = 4;
    constexpr size_t kOddFrames = 2;
    const stream_struct& stream = input.stream;
    if (!common::is_one_of(stream.format_code, FormatCode::mpeg1_audio, FormatCode::mpeg2_audio)) return false;
    const double frame_bytes = stream.mean_frame_bytes();
    const double frame_duration = stream.cadence.audio_frame_duration;
    size_t others = 0;
    for (const au_struct& unit : input.queue) {
        const bool is_other_size = std::abs(static_cast<double>(unit.size) - frame_bytes) > kMaxPadding;
        if (is_other_size || (unit.duration > 0 && !FrameClock::is_same_duration(unit.duration, frame_duration)))
            ++others;
    }
    return others > kOddFrames + input.queue.size() / 4;
}

/// The stream ends with its last frame: bytes after it that make no frame have no time.
DurationResult compute_audio_es_duration(const input_stream_struct& input) {
    if (has_other_frames(input)) return hopeless;
    stream_struct& stream = input.stream;
    StreamExtent& extent = stream.extent;
    if (stream.mean_frame_bytes() == 0 || input.queue.empty()) return unknown;
    const au_struct& last = input.queue[input.queue.size() - 1];
    const int64_t end = std::min(last.file_pos + int64_t{last.size}, input.parser.media.files.data_end + 1);
    const int64_t size = end - extent.first_position;
    const int64_t prefixed_frame_bytes = stream.format.frame_bytes + int64_t{container::kAc3PrefixSize};
    const int64_t frames = input.parser.media.prefixed_ac3 ? (size - 1) / prefixed_frame_bytes
                                                           : common::rounded(stream.frames_before(end));
    const double frame_duration = stream.cadence.audio_frame_duration;
    const int64_t end_time = common::rounded(static_cast<double>(frames) * frame_duration);
    extent.last_position = end - 1;
    extent.last_pts = end_time - common::truncated(frame_duration);
    extent.duration = end_time - extent.first_pts;
    return found;
}

/// For audio in a container, and for what is neither audio nor video.
DurationResult compute_duration_by_last_pts(const input_stream_struct& input) {
    stream_struct& stream = input.stream;
    StreamExtent& extent = stream.extent;
    if (!common::is_time(extent.first_pts)) return unknown;
    int64_t last = stream.is_audio() ? kNoTime : extent.last_pts;
    for (const au_struct& unit : input.queue) {
        last = std::max(last, unit.pts);
        extent.last_position = std::max(extent.last_position, unit.packet_file_pos);
    }
    if (last < 0) return unknown;
    if (last < extent.first_pts) return stream.is_audio() ? hopeless : unknown;
    extent.last_pts = last;
    extent.duration = last - extent.first_pts + common::truncated(stream.cadence.audio_frame_duration);
    return found;
}

}  // namespace

DurationResult compute_stream_duration(const input_stream_struct& input) {
    const Media& media = input.parser.media;
    if (input.stream.is_video()) {
        if (!walk_pictures(input)) return hopeless;
        return media.is_elementary() ? compute_video_es_duration(input) : compute_video_duration(input);
    }
    if (input.stream.is_audio() && media.is_elementary()) return compute_audio_es_duration(input);
    return compute_duration_by_last_pts(input);
}

}  // namespace engine
