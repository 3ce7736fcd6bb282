// A probe tests for a header at the reader's position, and a scan for one from there up to the limit.
#pragma once

#include "container/discovery/sniffer.h"

namespace container {

// These leave the reader anywhere.
Sniffed probe_mpeg_video(Reader& reader, const SniffOptions& options);
Sniffed scan_for_mpeg_video(Reader& reader, const SniffOptions& options);
Sniffed probe_mpeg4_visual(Reader& reader, const SniffOptions& options);
Sniffed scan_for_mpeg4_visual(Reader& reader, const SniffOptions& options);
Sniffed probe_h263(Reader& reader, const SniffOptions& options);

// These do not move it.
Sniffed probe_h264(Reader& reader, const SniffOptions& options);
Sniffed probe_hevc(Reader& reader, const SniffOptions& options);

}  // namespace container
