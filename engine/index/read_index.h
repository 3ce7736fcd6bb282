#pragma once

#include "engine/media.h"
#include "engine/setup.h"

namespace engine {

/// Loads a stored index at Open, and removes the streams for which it has no entries. False after a failure, which
/// has been reported.
bool read_index(const Setup& setup, Media& media, bufstream& source);

}  // namespace engine
