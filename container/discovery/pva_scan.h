#pragma once

#include <vector>

#include "container/discovery/scan.h"

namespace container {

/// Whether a PVA packet of video or audio lies at `start`, with another behind it.
bool starts_with_pva(Reader& reader, int64_t start);
/// The video and the audio stream, as far as they occur, in the order of their first packets.
std::vector<FoundStream> scan_pva(Reader& reader, int64_t start, int64_t limit);

}  // namespace container
