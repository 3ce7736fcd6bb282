// Reads the start of an input for the formats and the first units of its streams.
#pragma once

#include "engine/demux/parser.h"
#include "engine/open/detection.h"

namespace engine {

/// Attaches the streams of a program so that they learn their formats from their data, after asking the host for the
/// decryptors of those that are scrambled.
bool add_program_streams(parser_struct& parser, int32_t program_index);
/// The same for every program.
bool add_all_streams(parser_struct& parser);

/// Reads from the start until enough of every stream has been seen, and leaves the units in the streams' queues.
OpenResult scan_stream_headers(parser_struct& parser);

}  // namespace engine
