// Finds out what an input is, and which programs and streams it has.
#pragma once

#include "container/input/reader.h"
#include "engine/media.h"

namespace engine {

/// The values are the results of mp2DemuxOpen.
enum class OpenResult : int32_t {
    opened = 0,
    failed = 1,
    /// A growing file does not hold enough yet.
    too_short = 2,
};

struct DetectionOptions {
    /// How far into the input the general scans look.
    int64_t scan_size = 0;
    uint32_t stream_mask = 0;
    /// The file's name suggests H.263.
    bool h263_hint = false;
    /// Pushed input: a transport stream is described by its tables alone.
    bool weak = false;
};

/// Whether the scans come to the end of a growing file before their limit, so that they may find more later.
inline bool may_grow_into_scan(const Media& media, const DetectionOptions& options) {
    return media.files.growing && media.files.data_end < options.scan_size;
}

/// Fills in the media's system type, data bounds, programs and streams from its first bytes. On failure the media may
/// be left with part of them.
OpenResult detect_file_type(const common::Host& host, Media& media, container::Reader& reader,
                            const DetectionOptions& options);

/// Growing files: moves the data end back to just before the last packet, which may not be whole yet.
bool trim_data_end(Media& media, container::Reader& reader);

}  // namespace engine
