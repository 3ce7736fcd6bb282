#pragma once

#include "splitter/file_access.h"
#include "splitter/media.h"

namespace splitter {

struct DetectionOptions {
    /// The position below which the scans look.
    int64_t limit = 0;
    uint32_t stream_mask = 0;
    /// Zeros before and after the data are no part of it.
    bool trims_padding = true;
    /// The file's name suggests H.263.
    bool h263_hint = false;
    bool h264_without_sps = false;
};

/// Takes media that has its files, and fills in its container, programs and streams. A failure has been reported.
bool detect_file_type(const common::Host& host, const FileAccess& access, Media& media,
                      const DetectionOptions& options);

}  // namespace splitter
