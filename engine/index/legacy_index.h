// The older index format: one "VINF" or "AINF" block, for one stream.
#pragma once

#include "engine/index/index_input.h"
#include "engine/media.h"

namespace engine {

/// Gives a stream the block's entries, whose times are not final yet. False after a failure, which has been reported.
bool read_legacy_index(const common::Host& host, Media& media, IndexInput input);

}  // namespace engine
