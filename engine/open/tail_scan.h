#pragma once

#include "engine/demux/parser.h"

namespace engine {

/// Gives the parser's streams, whose first times are known, their durations by reading the end of the input. False
/// when that does not tell, or the time stamps break somewhere on the way.
bool scan_durations_from_end(parser_struct& parser);

}  // namespace engine
