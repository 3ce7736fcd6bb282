/*
 * Turns the timing and format facts held in a stream into unit durations, byte estimates and the
 * record for the host, without changing the stream. Durations come from the cadence fields, in
 * ticks. Positions in elementary audio go through mean_frame_bytes, which prefers the average
 * measured from the frames to the one its format implies, and frames_before has to pick its origin
 * by the same test.
 */
#include "engine/stream.h"

#include <algorithm>

namespace engine {

// Rounding puts 23.976 and 24 in one case, and the comparison parts them again: 23.976 rounds to
// 24 but lies below it, so it gives fps23_976.
FrameRateCode frame_rate_to_code(double rate) {
    using enum FrameRateCode;
    switch (common::rounded(rate)) {
        case 24: return rate < 24 ? fps23_976 : fps24;
        case 25: return fps25;
        case 30: return rate < 30 ? fps29_97 : fps30;
        case 50: return fps50;
        case 60: return rate < 60 ? fps59_94 : fps60;
        default: return other;
    }
}

int64_t stream_struct::get_au_duration(uint32_t flags) const {
    if (is_audio()) return common::rounded(cadence.audio_frame_duration);
    if (!is_video()) return 0;

    const int64_t period = cadence.frame_period;
    const bool repeats = (flags & AU_REPEAT_FIELD) != 0;
    if (cadence.coded_frame_rate == cadence.frame_rate) return period;
    if (cadence.doubles_frames) return 2 * period;
    // Showing 23.976 pictures a second at 59.94 takes 2.5 periods on average, so units last 2 or 3
    // of them, as their flag says.
    if (cadence.frame_rate_code == FrameRateCode::fps59_94) return (repeats ? 3 : 2) * period;
    // A repeated field adds half a frame: a period of 900900 ticks becomes 1351350.
    return repeats ? period + period / 2 : period;
}

double stream_struct::mean_frame_bytes() const {
    if (cadence.audio_frame_bytes > 0) return cadence.audio_frame_bytes;
    // MPEG audio pads a frame by a slot now and then to keep its bit rate (ISO/IEC 11172-3, 2.4.3.1).
    const bool is_padded = common::is_one_of(format_code, FormatCode::mpeg1_audio, FormatCode::mpeg2_audio);
    if (!is_padded || format.sample_rate == 0) return format.frame_bytes;
    // At 16000 bytes a second, 1152 samples a frame and 44100 Hz this gives about 417.96, a
    // fraction that a whole frame size would lose.
    return static_cast<double>(format.byte_rate) * format.samples_per_frame / format.sample_rate;
}

double stream_struct::frames_before(int64_t position) const {
    const double frame_bytes = mean_frame_bytes();
    if (frame_bytes == 0) return 0;
    // The measured average goes with the origin fitted to it; mixing the two sources would shift
    // each result.
    const int64_t origin = cadence.audio_frame_bytes > 0 ? cadence.audio_frame_origin : extent.first_position;
    return std::max(static_cast<double>(position - origin) / frame_bytes, 0.0);
}

mp2dmux_stream_format_struct stream_struct::describe() const {
    return {
        .stream_type = static_cast<uint8_t>(stream_type),
        .pid = pid,
        .stream_id = stream_id,
        .substream_id = substream_id,
        .descriptor_length = static_cast<uint32_t>(descriptors.size()),
        .descriptors = descriptors.data(),
        .pes_scrambling = pes_scrambling,
        .ts_scrambling = ts_scrambling,
        .format_info = format.profile,
        .format_code = static_cast<uint32_t>(format_code),
        .format_block = has_format_block ? &format_block : nullptr,
        .config_length = static_cast<uint16_t>(format.config_size),
        .config = format.config_size > 0 ? format.config.data() : nullptr,
        .first_pts = extent.first_pts,
        .duration = extent.duration,
        .has_discontinuity = has_discontinuity,
        .view_count = format_code == FormatCode::h264_mvc ? format.view_count : 0,
        .view_index = static_cast<uint32_t>(view_index),
        .cue_stream_type = cue_stream_type,
        .component_tag = component_tag,
    };
}

}  // namespace engine
