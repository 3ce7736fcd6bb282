// Turns what the scans of a container find into programs and streams. Where they find none, no program is made.
#pragma once

#include <vector>

#include "container/discovery/scan.h"
#include "splitter/open/detection.h"

namespace splitter {

/// For the inputs that have no tables.
void add_scanned_program(Media& media, const std::vector<container::FoundStream>& streams);

/// `start` is the position of the first pack.
void scan_program_stream(const common::Host& host, Media& media, container::Reader& reader, int64_t start,
                         const DetectionOptions& options);
void scan_transport_stream(const common::Host& host, Media& media, container::Reader& reader, size_t packet_size,
                           const DetectionOptions& options);

}  // namespace splitter
