#pragma once

#include "splitter/file_access.h"
#include "splitter/media.h"

namespace splitter {

/// Fills in new media with the title or menu that the settings choose from an IFO file. A failure has been reported.
bool open_ifo(const common::Host& host, const mpgdmux_settings& settings, const FileAccess& access, Media& media,
              platform::PathView name);

}  // namespace splitter
