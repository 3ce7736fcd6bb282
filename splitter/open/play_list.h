#pragma once

#include "splitter/file_access.h"
#include "splitter/media.h"

namespace splitter {

/// Gives the files of a play list, whose streams are known, their time offsets.
bool build_mzl_time_map(const common::Host& host, const FileAccess& access, Media& media);

}  // namespace splitter
