// Turns what a stream's parser has found into the stream's record.
#pragma once

#include "engine/demux/input_stream.h"

namespace engine {

/// The format hook of a scan. Only the first format of each stream counts.
void collect_stream_format(stream_struct& stream, const init_struct& format);

/// After the head scan: settles the format of a stream that has told none, and the frame rate of a video stream that
/// has told none. False when that had to be guessed.
bool settle_stream_format(stream_struct& stream, const UnitQueue& units);

}  // namespace engine
