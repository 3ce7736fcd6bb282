// Puts the entries of an index into presentation order and onto one time line.
#pragma once

#include "engine/stream.h"

namespace engine {

/// Makes the times of the stream's entries up to `end` final, going on from those that are, and gives the stream
/// the extent that they have. `end` must not lie inside a group of pictures.
void finalize_stream_index(stream_struct& stream, StreamIndex& index, size_t end);

/// Makes each entry from a place in the presentation order on last until the next, and stretches the extent over them.
void sum_index_durations(StreamExtent& extent, StreamIndex& index, size_t first);

}  // namespace engine
