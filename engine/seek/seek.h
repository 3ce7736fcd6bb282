// Moves a parser to a position or to a time.
#pragma once

#include "engine/demux/parser.h"

namespace engine {

/// The results of mp2DemuxSeekPos and mp2DemuxSeekTime.
enum class SeekResult : uint8_t {
    done = 0,
    failed = 1,
    /// Nothing follows the position, or nothing is known about the time.
    beyond_known_data = 2,
};

/// The whole of mp2DemuxSeekPos, for a parser that exists.
SeekResult seek_parser(parser_struct& parser, int64_t position);

/// The whole of mp2DemuxSeekTime, for a parser that exists.
SeekResult seek_time(parser_struct& parser, mp2dmux_seek_settings& settings);

}  // namespace engine
