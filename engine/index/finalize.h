// Puts the entries of an index into presentation order and onto one time line.
#pragma once

#include <span>

#include "engine/stream.h"

namespace engine {

constexpr const char* kNoTemporaryIndexMessage = "Unable to create a temporary index";

/// One stream of a program, and how many of its entries are to have final times. `end` must not lie inside a group
/// of pictures.
struct IndexedStream {
    stream_struct* stream = nullptr;
    size_t end = 0;
};

/// Makes the times of the entries of a program's streams final up to each one's `end`, going on from those that are,
/// and gives each stream the extent that they have. The streams' time stamps are weighed together, so that their
/// units lie on one time line.
void finalize_program_index(std::span<const IndexedStream> streams, ProgramTimeLine& line);

/// The same for a stream alone.
void finalize_stream_index(stream_struct& stream, size_t end);

/// The same for all the entries, at least one, that were read from a file. The stream may begin before the first.
void finalize_loaded_index(stream_struct& stream, StreamIndex& index);

}  // namespace engine
