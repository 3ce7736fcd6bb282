#include "engine/open/head_analysis.h"

#include <cstdlib>

#include "engine/demux/frame_clock.h"

namespace engine {
namespace {

using common::kTicksPerSecond;

/// The number of the first unit from `first` on that has a flag, or the number of units.
size_t find_flag(const UnitQueue& units, uint32_t flag, size_t first) {
    while (first < units.size() && !units[first].has(flag)) ++first;
    return first;
}

/// The picture that a video stream can be played from; the number of units when there is none.
size_t find_start_unit(const input_stream_struct& input) {
    const UnitQueue& units = input.queue;
    const size_t first = find_flag(units, AU_I_PICTURE, 0);
    // A dependent view may predict even its key pictures, from the base view.
    if (first == units.size()) return input.stream.format_code == FormatCode::h264_dependent_view ? 0 : first;
    // A VOB file may begin with a still picture of its own, at the time of the first that follows.
    const size_t second = find_flag(units, AU_I_PICTURE, first + 1);
    return input.parser.media.is_vob && second < units.size() && units[second].pts == units[first].pts ? second : first;
}

struct Pulldown {
    double coded_frame_rate;
    bool doubles_frames;
};

/// `changes_field_order` tells the alternating three and two fields of film from plain repetition.
std::optional<Pulldown> pulldown_at(FrameRateCode code, bool changes_field_order) {
    constexpr double kNtscFilmRate = 24000.0 / 1001;
    switch (code) {
        case FrameRateCode::fps25:
        case FrameRateCode::fps30: return Pulldown{24, false};
        case FrameRateCode::fps29_97: return Pulldown{kNtscFilmRate, false};
        case FrameRateCode::fps50: return Pulldown{25, true};
        case FrameRateCode::fps59_94:
            return changes_field_order ? Pulldown{kNtscFilmRate, false} : Pulldown{30000.0 / 1001, true};
        default: return std::nullopt;
    }
}

std::optional<Pulldown> find_pulldown(const input_stream_struct& input, size_t start) {
    const UnitQueue& units = input.queue;
    bool repeats = false;
    bool changes_field_order = false;
    for (size_t at = find_flag(units, AU_REPEAT_FIELD, start); at < units.size();
         at = find_flag(units, AU_REPEAT_FIELD, at + 1)) {
        repeats = true;
        changes_field_order |= units[at].has(AU_TOP_FIELD_FIRST) != units[start].has(AU_TOP_FIELD_FIRST);
    }
    return repeats ? pulldown_at(input.stream.cadence.frame_rate_code, changes_field_order) : std::nullopt;
}

bool analyze_gop_structure(const input_stream_struct& input) {
    stream_struct& stream = input.stream;
    const size_t start = find_start_unit(input);
    const bool has_start = start < input.queue.size();
    if (!has_start && stream.format_code != FormatCode::h264_dependent_view) return false;
    stream.analysed_units = input.queue.size() - start;

    StreamCadence& cadence = stream.cadence;
    cadence.frame_period = common::truncated(common::period_of(cadence.frame_rate));
    cadence.coded_frame_rate = cadence.frame_rate;
    mp2dmux_video_format& video = stream.format_block.video;
    video.flags = stream.format.interlaced ? KV_VIDEO_INTERLACED : KV_VIDEO_PROGRESSIVE;
    video.flags |= has_start && input.queue[start].has(AU_TOP_FIELD_FIRST) ? KV_VIDEO_TOP_FIELD_FIRST
                                                                           : KV_VIDEO_BOTTOM_FIELD_FIRST;
    if (const std::optional<Pulldown> pulldown = find_pulldown(input, start)) {
        cadence.coded_frame_rate = pulldown->coded_frame_rate;
        cadence.doubles_frames = pulldown->doubles_frames;
        video.flags |= KV_VIDEO_PULLDOWN;
        video.frame_period = common::truncated(common::kReferenceUnitsPerSecond / pulldown->coded_frame_rate);
    }
    return true;
}

bool find_first_video_pts(const input_stream_struct& input) {
    const bool is_elementary = input.parser.media.is_elementary();
    StreamExtent& extent = input.stream.extent;
    int64_t first = kNoTime;
    int64_t previous = kNoTime;
    for (size_t at = find_start_unit(input); at < input.queue.size(); ++at) {
        const au_struct& unit = input.queue[at];
        const int64_t time = is_elementary ? unit.timecode : unit.pts;
        if (time < 0) continue;
        if (!is_elementary && previous >= 0 && time - previous > kTicksPerSecond) return false;
        if (first < 0) extent.first_position = is_elementary ? unit.file_pos : unit.packet_file_pos;
        first = first < 0 ? time : std::min(first, time);
        previous = time;
    }
    if (first < 0 && is_elementary && input.stream.format.avc_intra_class != 0) first = 0;
    extent.first_pts = first;
    return first >= 0;
}

const au_struct* first_timed_unit(const UnitQueue& units) {
    for (const au_struct& unit : units)
        if (common::is_time(unit.pts)) return &unit;
    return nullptr;
}

/// The frames from the first on that last as long as it: where the rate changes, the frames after that are of another
/// kind.
size_t count_frames_of_first_kind(const input_stream_struct& input) {
    const UnitQueue& units = input.queue;
    const double frame_duration = input.stream.cadence.audio_frame_duration;
    size_t count = 0;
    while (count < units.size() &&
           (units[count].duration <= 0 || FrameClock::is_same_duration(units[count].duration, frame_duration)))
        ++count;
    return count;
}

/// MPEG audio pads a frame by a slot now and then, so that its frames keep to the bit rate on average (ISO/IEC 11172-3,
/// 2.4.3.1), and frames padded so are within a slot of that mean together. Not every encoder pads, though: where the
/// frames of the bit rate add up to something else, their own mean holds. A frame of another size, as an encoder's
/// information frame that opens the stream, stays out of the mean but keeps its place in the count. Frames of another
/// rate, which follow, are left out.
void measure_frame_bytes(const input_stream_struct& input) {
    stream_struct& stream = input.stream;
    const UnitQueue& units = input.queue;
    if (!common::is_one_of(stream.format_code, FormatCode::mpeg1_audio, FormatCode::mpeg2_audio)) return;
    const double by_bit_rate = stream.mean_frame_bytes();
    const uint32_t slot = stream.format.audio_layer == 1 ? 4 : 1;
    const auto unpadded = static_cast<uint32_t>(by_bit_rate) / slot * slot;
    const size_t measured = count_frames_of_first_kind(input);
    int64_t bytes = 0;
    size_t count = 0;
    size_t last = 0;
    for (size_t number = 0; number < measured; ++number) {
        const uint32_t size = units[number].size;
        if (size != unpadded && size != unpadded + slot) continue;
        bytes += size;
        ++count;
        last = number;
    }
    // Frames of many sizes have a bit rate that varies, and only an index can time them.
    if (count < 2 || count < measured / 2) return;
    const double padded_by_rate = static_cast<double>(count) * by_bit_rate;
    const double mean = std::abs(static_cast<double>(bytes) - padded_by_rate) < slot
                            ? by_bit_rate
                            : static_cast<double>(bytes) / static_cast<double>(count);
    stream.cadence.audio_frame_bytes = mean;
    stream.cadence.audio_frame_origin = units[last].file_pos - common::rounded(static_cast<double>(last) * mean);
}

}  // namespace

bool analyze_video_streams(const parser_struct& parser) {
    mp2dmux_video_format picture{};
    for (const auto& input : parser.streams) {
        if (!input->stream.is_video()) continue;
        if (!analyze_gop_structure(*input)) return false;
        const mp2dmux_video_format& video = input->stream.format_block.video;
        picture = {.frame_period = video.frame_period, .width = video.width, .height = video.height};
    }
    for (const auto& input : parser.streams)
        if (input->stream.kind == MediaKind::subtitle) input->stream.format_block.video = picture;
    return true;
}

void find_first_frame(const input_stream_struct& input) {
    const Media& media = input.parser.media;
    if (!media.is_elementary() || !input.stream.is_audio()) return;
    input.stream.extent.first_position = input.queue.empty() ? media.files.data_start : input.queue.front().file_pos;
    measure_frame_bytes(input);
}

bool find_first_pts(const input_stream_struct& input) {
    stream_struct& stream = input.stream;
    if (stream.is_video()) return find_first_video_pts(input);

    Media& media = input.parser.media;
    StreamExtent& extent = stream.extent;
    extent.first_pts = 0;
    // Its frames vary in size, so that nothing but the index can give them their times.
    if (media.is_elementary() && common::is_aac(stream.format_code)) media.index_in_use = true;
    if (media.is_elementary() && stream.is_audio()) return true;
    extent.first_position = media.files.data_start;
    if (input.queue.empty()) return true;
    const au_struct* timed = first_timed_unit(input.queue);
    extent.first_pts = timed ? timed->pts : kNoTime;
    extent.first_position = (timed && stream.is_audio() ? *timed : input.queue.front()).packet_file_pos;
    return timed || !stream.is_audio();
}

}  // namespace engine
