#pragma once

#include "engine/open/detection.h"

namespace engine {

/// Makes the one program of a system or program stream from its map or, failing that, from its packets.
/// `start` is the position of the first pack. False when it has no stream, or may yet get a map by growing.
bool scan_program_stream(const common::Host& host, Media& media, container::Reader& reader, int64_t start,
                         const DetectionOptions& options);

}  // namespace engine
