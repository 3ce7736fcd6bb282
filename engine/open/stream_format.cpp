/*
 * Fills a stream's record from the first format that its parser reports, and settles what is still
 * open once the head has been read. collect_stream_format copies the format and builds the video
 * or audio block from it; settle_stream_format then sees to the frame rate of video. They share
 * format_known, which whichever runs first sets, so a format reported after settling is ignored.
 * The rate comes from the reported format, else from picture headers, else from time stamps, else
 * from the picture height.
 */
#include "engine/open/stream_format.h"

#include <algorithm>
#include <cstdlib>

#include "engine/open/frame_rate.h"

namespace engine {
namespace {

constexpr double kPalRate = 25;
constexpr double kNtscRate = 30000.0 / 1001;

/// A frame must last between one tick and one second.
constexpr bool is_usable(double frame_rate) {
    return frame_rate >= 1 && frame_rate <= common::kTicksPerSecond;
}

// Keeps the copies of the rate in step. The display period is left to the callers, as it depends
// on where the rate came from. The rate is a divisor here, so it must be above zero.
void set_frame_rate(stream_struct& stream, double frame_rate) {
    stream.format.frame_rate = stream.cadence.frame_rate = frame_rate;
    stream.cadence.frame_rate_code = frame_rate_to_code(frame_rate);
    stream.format_block.video.frame_period = common::rounded(common::kReferenceUnitsPerSecond / frame_rate);
}

void take_video_format(stream_struct& stream, const init_struct& format) {
    stream.kind = MediaKind::video;
    // This replaces the whole block, so the frame periods have to be set after it.
    stream.format_block.video = {
        .profile = static_cast<uint16_t>(format.profile),
        .level = static_cast<uint16_t>(format.level),
        .bit_rate = common::truncated<uint32_t>(format.byte_rate * 8.0),
        .width = format.width,
        .height = format.height,
        .aspect_x = format.aspect_x,
        .aspect_y = format.aspect_y,
    };
    if (format.frame_rate <= 0) return;
    set_frame_rate(stream, format.frame_rate);
    stream.format_block.video.display_frame_period = stream.format_block.video.frame_period;
}

void take_audio_format(stream_struct& stream, const init_struct& format) {
    stream.kind = MediaKind::audio;
    stream.format_block.audio = {
        .layer = format.audio_layer,
        .channels = format.channels,
        .sample_rate = format.sample_rate,
        .byte_rate = format.byte_rate,
        .bits_per_sample = format.bits_per_sample,
        .lpcm_emphasis = format.lpcm_emphasis,
        .lpcm_mute = format.lpcm_mute,
        .lpcm_dynamic_range = format.lpcm_dynamic_range,
        .flags = format.ac3_extension_flag ? KV_AUDIO_AC3_EXTENSION : 0,
    };
    stream.cadence.audio_frame_duration = format.samples_per_frame * common::period_of(format.sample_rate);
}

double rate_by_picture_headers(const stream_struct& stream, const UnitQueue& units) {
    // References 0 and 2 mean that a picture was left out, which gives 14.985; 0 and 1 give 29.97.
    if (stream.format_code == FormatCode::h263 && units.size() >= 2)
        return units[1].temporal_ref - units[0].temporal_ref > 1 ? kNtscRate / 2 : kNtscRate;
    if (stream.format_code != FormatCode::mpeg4_video || units.size() < 3) return 0;
    const auto apart = [&](size_t one, size_t other) {
        return std::abs(int64_t{units[one].vop_time} - units[other].vop_time);
    };
    // Pictures can arrive out of display order, so the closest pair of the three gives the step.
    // Times of 0, 3003 and 1001 at a resolution of 30000 make the step 1001 and the rate 29.97.
    // Two equal times make it 0, which yields no rate.
    const int64_t step = std::min({apart(0, 1), apart(0, 2), apart(1, 2)});
    return step > 0 ? stream.format.time_increment_resolution / static_cast<double>(step) : 0;
}

/// Keeps a nominal rate that the time stamps bear out; where they contradict it, they give the rate.
void follow_time_stamps(stream_struct& stream, const UnitQueue& units) {
    const double rate = rate_by_time_stamps(units, stream.cadence.frame_rate);
    if (!is_usable(rate) || rate == stream.cadence.frame_rate) return;
    set_frame_rate(stream, rate);
    stream.format_block.video.display_frame_period = stream.format_block.video.frame_period;
}

}  // namespace

void collect_stream_format(stream_struct& stream, const init_struct& format) {
    if (std::exchange(stream.format_known, true)) return;
    stream.format = format;
    stream.format_code = format.format;
    stream.has_format_block = true;
    if (common::is_video(format.format)) take_video_format(stream, format);
    if (common::is_audio(format.format)) take_audio_format(stream, format);
    if (common::is_subtitle_like(format.format)) stream.kind = MediaKind::subtitle;
    // The palette goes in after the format has been copied, or the copy would overwrite it.
    if (!stream.palette.empty()) stream.format.SetConfig(stream.palette);
    if (format.format == FormatCode::aes3_data) stream.format_block.bytes[0] = static_cast<uint8_t>(format.profile);
}

bool settle_stream_format(stream_struct& stream, const UnitQueue& units) {
    if (!std::exchange(stream.format_known, true)) {
        stream.format.format = stream.format_code;
        stream.has_format_block = stream.format_code == FormatCode::unsupported;
    }
    if (!stream.is_video()) return true;
    if (is_usable(stream.cadence.frame_rate)) {
        if (stream.format.frame_rate_is_nominal) follow_time_stamps(stream, units);
        return true;
    }

    double rate = rate_by_picture_headers(stream, units);
    // A zero from the picture headers is below the usable range and so leads on to the time
    // stamps.
    if (!is_usable(rate)) rate = rate_by_time_stamps(units);
    const bool is_measured = is_usable(rate);
    if (!is_measured) rate = common::is_one_of(stream.format.height, 288U, 576U) ? kPalRate : kNtscRate;
    set_frame_rate(stream, rate);
    // This stays 0 even when the rate was measured, unlike for a rate that the format gave.
    stream.format_block.video.display_frame_period = 0;
    return is_measured;
}

}  // namespace engine
