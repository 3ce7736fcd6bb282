#pragma once

#include "engine/open/detection.h"

namespace engine {

/// Makes the programs and streams of a transport stream from its tables or, failing that, from its packets.
/// False when it has no stream.
bool scan_transport_stream(const common::Host& host, Media& media, container::Reader& reader, size_t packet_size,
                           const DetectionOptions& options);

}  // namespace engine
