// Puts streams on a parser and takes them off.
#pragma once

#include "engine/demux/parser.h"

namespace engine {

/// Where a stream's parser gets its format from.
enum class FormatSource : uint8_t { stream_record, stream_data };

/// The whole of mp2DemuxAddStream. False when the request is refused, which has been reported.
bool add_stream(parser_struct& parser, const mp2dmux_stream_settings& settings);

/// Attaches a stream without an output, for a scan that takes its units through the parser's hook. Null when it
/// belongs to another DVD title than the parser's streams, which has been reported.
input_stream_struct* add_scanned_stream(parser_struct& parser, const StreamAddress& address,
                                        FormatSource source = FormatSource::stream_record);

/// The whole of mp2DemuxRemoveStream.
bool remove_stream(parser_struct& parser, int32_t program_index, int32_t stream_index);

}  // namespace engine
