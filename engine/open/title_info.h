#pragma once

#include "engine/media.h"
#include "engine/setup.h"

namespace engine {

/// Finds the formats of every DVD title's streams, and their times by the title's cells.
bool gather_ifo_stream_info(const Setup& setup, Media& media);

}  // namespace engine
