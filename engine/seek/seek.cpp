/*
 * Moves the parser to a byte position or to the landing of a time seek. A time seek resolves the
 * stream first. It then either steps between key frames, which only rewrites the times in the
 * settings, or checks the time, lets the search for that kind of stream find a landing, and moves
 * the parser there. The settings are written only on success, so a failed seek leaves the host's
 * times as they were.
 */
#include "engine/seek/seek.h"

#include "engine/seek/audio_seek.h"
#include "engine/seek/index_lookup.h"
#include "engine/seek/private_seek.h"
#include "engine/seek/video_seek.h"

namespace engine {
namespace {

using enum SeekResult;

SeekResult refuse(const parser_struct& parser, const char* message, SeekResult result = failed) {
    parser.host.error(message);
    return result;
}

/// Null when the settings name no stream of this parser, which has been reported.
input_stream_struct* check_seek_stream(const parser_struct& parser, const mp2dmux_seek_settings& settings) {
    // Both lookups run before any check, so that the checks can report the outermost index that is
    // wrong.
    const stream_struct* stream = parser.media.stream_at(settings.program_index, settings.stream_index);
    input_stream_struct* input = stream ? parser.streams.find_input_stream_by_stream(*stream) : nullptr;
    if (!parser.media.program_at(settings.program_index)) {
        parser.host.error("Invalid program index for seek operation");
    } else if (!stream) {
        parser.host.error("Invalid stream index for seek operation");
    } else if (!input) {
        parser.host.error("Seek stream has not been added to the parser");
    }
    return input;
}

SeekResult step_to_key_frame(const input_stream_struct& input, mp2dmux_seek_settings& settings) {
    const parser_struct& parser = input.parser;
    // Forward wins when both directions are set.
    const bool is_forward = settings.next_key_frame != 0;
    if (!input.stream.is_video()) return refuse(parser, "Next key frame operation only supported for video streams");
    if (!parser.media.index_built)
        return refuse(parser, is_forward ? "Next key frame operation only supported if an index has been built"
                                         : "Previous key frame operation only supported if an index has been built");

    const std::optional<StreamIndex>& index = input.stream.index;
    const std::optional<size_t> current = index ? index->find_entry_by_time(settings.target_time) : std::nullopt;
    if (!index || !current) return failed;
    const size_t found = is_forward ? seek_next_key_frame(*index, *current) : seek_previous_key_frame(*index, *current);
    settings.target_time = settings.result_time = index->entries[found].presentation_time;
    return done;
}

/// Refuses the times that need no search to be ruled out.
SeekResult check_time(const input_stream_struct& input, int64_t time) {
    const parser_struct& parser = input.parser;
    const stream_struct& stream = input.stream;
    const StreamExtent& extent = stream.extent;
    const bool is_unknown = parser.setup.settings.skip_tail_scan != 0 && time != extent.first_pts;
    const bool is_early = time < extent.first_pts;
    // The head of the input, which is all that was scanned then, need not tell any last time.
    const int64_t last_pts = std::max(extent.last_pts, extent.first_pts);

    const char* message = "Invalid private seek time";
    bool is_late = time > last_pts;
    if (stream.is_video()) {
        message = kInvalidVideoTimeMessage;
        // With an index, a late time passes, since the seek by index may still round it to a
        // picture, or refuses it itself.
        is_late &= !parser.uses_index();
    } else if (stream.is_audio()) {
        message = "Invalid audio seek time";
        // The last frame goes on sounding after its start: with a last time of 9000 and a duration
        // of 2160, 11160 passes and 11161 is late.
        is_late = time > last_pts + common::truncated(stream.cadence.audio_frame_duration);
    }
    // Without a tail scan only the first time is sure to exist. This comes before the range check,
    // so even a time that is too early gives beyond_known_data.
    if (is_unknown) return refuse(parser, message, beyond_known_data);
    return is_early || is_late || !common::is_time(time) ? refuse(parser, message) : done;
}

std::optional<Landing> find_landing(input_stream_struct& input, int64_t time, uint8_t option) {
    if (input.stream.section_stream) return Landing{.position = input.parser.media.files.data_start};

    // The search ends with this function, which lets the parser's streams deliver again before
    // seek_time makes the final move.
    UnitSearch search(input);
    const std::optional<Landing> landing = input.stream.is_video()   ? seek_video(search, time, option)
                                           : input.stream.is_audio() ? seek_audio(search, time)
                                                                     : seek_private(search, time);
    return search.conclude(landing.has_value()) ? landing : std::nullopt;
}

}  // namespace

SeekResult seek_parser(parser_struct& parser, int64_t position) {
    const container::FileList& files = parser.media.files;
    if (!parser.check_awake()) return failed;
    if (position < 0 || position >= files.total_size())
        return refuse(parser, "Invalid file position for seek operation");
    // With data from 100 to 900 in 1000 bytes, position 40 becomes 100 and 950 becomes 900.
    if (!parser.seek_position(std::min(std::max(position, files.data_start), files.data_end))) return failed;
    return parser.reader.position() >= files.data_end ? beyond_known_data : done;
}

SeekResult seek_time(parser_struct& parser, mp2dmux_seek_settings& settings) {
    input_stream_struct* input = parser.check_awake() ? check_seek_stream(parser, settings) : nullptr;
    if (!input) return failed;
    if (settings.next_key_frame != 0 || settings.previous_key_frame != 0) return step_to_key_frame(*input, settings);

    const program_struct& program = *parser.media.program_at(settings.program_index);
    const bool is_title = !program.angles.empty();
    if (is_title && settings.dvd_angle > program.angles.size()) return refuse(parser, "Invalid DVD angle number");

    const int64_t time = settings.target_time;
    if (input->stream.section_stream) {
        if (time != 0) return refuse(parser, "Invalid seek time for transport stream table streams, must be 0.");
    } else if (const SeekResult verdict = check_time(*input, time); verdict != done) {
        return verdict;
    }

    // The host counts angles from 1, and 0 keeps the current one. This waits until the time has
    // been checked, so that a refused time does not switch the angle.
    if (is_title && settings.dvd_angle != 0) parser.follow_angle(program, settings.dvd_angle - 1U);
    const common::ScopedValue near_cell(parser.near_cell,
                                        is_title ? find_cell_by_time(*parser.navigator.cells(), time) : 0);
    const std::optional<Landing> landing = find_landing(*input, time, settings.seek_option);
    if (!landing || !parser.seek_position(landing->position)) return failed;
    input->skip_count = landing->skip_count;
    settings.target_time = landing->target_time;
    settings.result_time = landing->result_time;
    return done;
}

}  // namespace engine
