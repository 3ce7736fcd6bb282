#pragma once

#include "engine/seek/unit_search.h"

namespace engine {

/// Finds the frame that sounds at a time within the stream. Nothing after a failure, which has been reported.
std::optional<Landing> seek_audio(UnitSearch& search, int64_t time);

}  // namespace engine
