#pragma once

#include "engine/seek/unit_search.h"

namespace engine {

/// For streams that are neither audio nor video: finds a unit that is not later than a time within the stream. Their
/// units may lie far apart, so it does not read on for a closer one. Nothing after a failure.
std::optional<Landing> seek_private(UnitSearch& search, int64_t time);

}  // namespace engine
