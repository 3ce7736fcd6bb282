// What follows from the units that the head scan has left in the streams' queues.
#pragma once

#include "engine/demux/parser.h"

namespace engine {

/// Finds the frame period, the field order and the pulldown. False when a video stream has no I picture.
bool analyze_video_streams(const parser_struct& parser);

/// Finds where and when a stream starts. False when only an index can tell.
bool find_first_pts(const input_stream_struct& input);

}  // namespace engine
