#pragma once

#include "engine/seek/unit_search.h"

namespace engine {

constexpr const char* kInvalidVideoTimeMessage = "Invalid video seek time";

/// Finds the key frame that a time within the stream depends on; `option` is the host's `seek_option`. Nothing after
/// a failure, which has been reported.
std::optional<Landing> seek_video(UnitSearch& search, int64_t time, uint8_t option);

}  // namespace engine
