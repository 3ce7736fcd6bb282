// What follows from the units that the head scan has left in the streams' queues.
#pragma once

#include "engine/demux/parser.h"

namespace engine {

/// Finds the frame period, the field order and the pulldown. False when a video stream has no I picture.
bool analyze_video_streams(const parser_struct& parser);

/// Finds where an elementary audio stream starts, which its times are counted from, and the bytes of its frames on
/// average.
void find_first_frame(const input_stream_struct& input);

/// Finds where and when a stream starts. False when only an index can tell. Elementary audio starts at time 0, at the
/// position that find_first_frame found.
bool find_first_pts(const input_stream_struct& input);

}  // namespace engine
