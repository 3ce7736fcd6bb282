// Finds key frames in the index of a video stream. Entries go by their numbers.
#pragma once

#include "engine/stream.h"

namespace engine {

/// The entry at which decoding has to start for the target to be shown; `option` is the host's `seek_option`.
size_t index_seek_position(const stream_struct& stream, const StreamIndex& index, size_t target, uint8_t option);

/// The target if it is a random-access point, or else the last one that is presented before it, or the first entry.
size_t find_random_access_entry(const StreamIndex& index, size_t target);

/// The first I picture after an entry; the entry itself when there is none.
size_t seek_next_key_frame(const StreamIndex& index, size_t current);

/// The I picture before the one that opens an entry's group; the first entry when there is none.
size_t seek_previous_key_frame(const StreamIndex& index, size_t current);

}  // namespace engine
