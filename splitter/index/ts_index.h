#pragma once

#include "splitter/file_access.h"
#include "splitter/media.h"

namespace splitter {

/// Reads a transport stream through, and appends the starts of each stream's PES packets to its index. A failure has
/// been reported, and leaves the entries that came before it.
bool create_index(const common::Host& host, const FileAccess& access, Media& media, bool analyse_pictures);

}  // namespace splitter
