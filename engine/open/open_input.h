#pragma once

#include "engine/index/indexer.h"
#include "engine/open/detection.h"

namespace engine {

/// Fills in a new media from the named input: its files, programs and streams, their formats and times, and the index
/// where one is needed. `index` holds a saved one, or is null. A failure may leave part of that behind.
OpenResult open_input(const Setup& setup, Media& media, Indexer& indexer, platform::PathView name, bufstream* index);

}  // namespace engine
