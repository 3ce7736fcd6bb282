#pragma once

#include "engine/index/indexer.h"
#include "engine/open/detection.h"

namespace engine {

/// Whether the settings, or the host when they leave it to ask, allow an index that the input calls for.
bool may_build_index(const Setup& setup);

/// Settles what the container's tables cannot give: formats, first times and durations, with the help of an index
/// where the input calls for one. `index` holds a saved one, or is null.
OpenResult gather_stream_info(const Setup& setup, Media& media, Indexer& indexer, bufstream* index);

}  // namespace engine
