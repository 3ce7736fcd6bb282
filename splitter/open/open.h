#pragma once

#include "splitter/file_access.h"
#include "splitter/media.h"

namespace splitter {

/// Finds out what an input holds. Null on a failure, which has been reported.
common::HostPtr<Media> open_input(const common::Host& host, const mpgdmux_settings& settings, const FileAccess& access,
                                  platform::PathView name);

}  // namespace splitter
