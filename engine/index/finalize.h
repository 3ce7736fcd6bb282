// Puts the entries of an index into presentation order and onto one time line.
#pragma once

#include "engine/stream.h"

namespace engine {

constexpr const char* kNoTemporaryIndexMessage = "Unable to create a temporary index";

/// Makes the times of the stream's entries up to `end` final, going on from those that are, and gives the stream
/// the extent that they have. `end` must not lie inside a group of pictures. A stream that begins near `input_start`,
/// the first time stamp of the input, begins on the same turn of the clock.
void finalize_stream_index(stream_struct& stream, StreamIndex& index, size_t end, int64_t input_start = kNoTime);

/// The first entry of the stream's first run of time stamps that is too long to be damage, or else its first entry
/// with a time stamp; null when it has none.
const au_index_entry_struct* first_sound_stamp(const StreamIndex& index);

/// The same for all the entries, at least one, that were read from a file. The stream may begin before the first.
void finalize_loaded_index(stream_struct& stream, StreamIndex& index);

}  // namespace engine
