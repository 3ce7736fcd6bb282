/*
 * Finds the stream formats of each DVD title by scanning its headers, and takes its times from the
 * cells of its first angle instead of reading the end of the data. Each title gets a parser of its
 * own, and the first title that fails ends the run. Program durations are updated once all titles
 * are done.
 */
#include "engine/open/title_info.h"

#include "engine/open/head_analysis.h"
#include "engine/open/head_scan.h"

namespace engine {
namespace {

bool has_audio(const program_struct& title) {
    return std::ranges::any_of(title.streams, [](const stream_struct* stream) {
        return !common::is_one_of(stream->stream_class, StreamClass::video, StreamClass::subpicture);
    });
}

/// False when the video is of no known format.
bool time_dvd_title(const program_struct& title) {
    // Needs at least one angle, cell and stream, with the video stream first.
    const container::CellList& cells = title.angles.front();
    stream_struct& video = *title.streams.front();
    if (!video.is_video()) return false;
    video.has_discontinuity = std::ranges::any_of(cells, &container::cell_struct::has_discontinuity);
    video.extent.first_pts = cells.front().start_time;
    // The last time stamp is where the last picture begins, one frame before the end.
    video.extent.last_pts = cells.back().end_time() - video.cadence.frame_period;
    video.extent.duration = cells.back().end_time() - video.extent.first_pts;

    for (stream_struct* stream : title.streams) {
        StreamExtent& extent = stream->extent;
        extent.first_position = cells.front().first_byte;
        extent.last_position = cells.back().last_byte;
        if (stream == &video) continue;
        extent.last_pts = video.extent.last_pts - common::truncated(stream->cadence.audio_frame_duration);
        // A stream without a first time, or one that starts after the last picture, gets 0. A
        // first time of 100 and a last picture at 900 give 800.
        extent.duration = extent.first_pts >= 0 ? std::max<int64_t>(video.extent.last_pts - extent.first_pts, 0) : 0;
    }
    return true;
}

bool gather_title_info(const Setup& setup, Media& media, int32_t program_index) {
    program_struct& title = *media.program_at(program_index);
    const bool is_timed = setup.settings.skip_index == 0;
    const ParserPtr parser = init_parser(setup, media);
    if (!parser || !add_program_streams(*parser, program_index)) return false;
    // Trimming moves the time line, so it comes before the streams' first times are taken.
    if (is_timed && has_audio(title) && !container::trim_angle_cells(parser->reader, title.angles)) return false;
    if (scan_stream_headers(*parser) != OpenResult::opened || !analyze_video_streams(*parser)) return false;
    // When the index is skipped, only the formats are gathered.
    return !is_timed || time_dvd_title(title);
}

}  // namespace

bool gather_ifo_stream_info(const Setup& setup, Media& media) {
    for (int32_t index = 0; index < std::ssize(media.programs); ++index)
        if (!gather_title_info(setup, media, index)) return false;
    media.update_program_durations();
    return true;
}

}  // namespace engine
