// Gives a stream its class and its format code by what the container says about it.
#pragma once

#include "container/discovery/program_tables.h"
#include "engine/stream.h"

namespace engine {

/// For an entry of the program's PMT, whose stream type and descriptors the stream holds.
void classify_ts_stream(const container::FoundProgram& program, stream_struct& stream);
/// For an entry of a program stream map, whose stream type and descriptors the stream holds.
void classify_psm_stream(stream_struct& stream);
/// For a stream that is known by its stream id and substream id alone.
FormatCode format_of_scanned_stream(StreamClass stream_class);
/// For an elementary stream, whose format a sniffer has told.
StreamClass class_of_elementary_format(FormatCode format);

/// Weak detection: settles a format that is still open by the stream type, without a look at the stream's data.
void map_pmt_stream_type(stream_struct& stream);

/// Whether the stream's first PES header is worth waiting for, to take the stream id and the scrambling from it.
bool is_pes_probed(const stream_struct& stream, container::TsFlavour ts_flavour);

}  // namespace engine
