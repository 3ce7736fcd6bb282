// Puts the entries of an index into presentation order and onto one time line.
#pragma once

#include "engine/stream.h"

namespace engine {

constexpr const char* kNoTemporaryIndexMessage = "Unable to create a temporary index";

/// Makes the times of the stream's entries up to `end` final, going on from those that are, and gives the stream
/// the extent that they have. `end` must not lie inside a group of pictures. A stream that begins near `input_start`,
/// the first time stamp of the input, begins on the same turn of the clock.
void finalize_stream_index(stream_struct& stream, StreamIndex& index, size_t end, int64_t input_start = kNoTime);

/// The same for all the entries, at least one, that were read from a file. The stream may begin before the first.
void finalize_loaded_index(stream_struct& stream, StreamIndex& index);

}  // namespace engine
