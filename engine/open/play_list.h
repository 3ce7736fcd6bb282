#pragma once

#include "engine/media.h"
#include "engine/setup.h"

namespace engine {

/// Gives the files of a play list, whose streams are known, their time offsets.
bool build_mzl_time_map(const Setup& setup, Media& media);

}  // namespace engine
