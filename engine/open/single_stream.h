// The inputs that hold one stream: elementary streams, and PES packets without a container.
#pragma once

#include "container/discovery/sniffer.h"
#include "engine/media.h"

namespace engine {

/// An advanced-profile VC-1 sequence header at the start, which a picture follows.
container::Sniffed sniff_vc1(container::Reader& reader, const container::SniffOptions& options);

/// Turns a finding of H.264 into one of MVC when a subset sequence parameter set precedes the stream's first slice.
void detect_views(container::Reader& reader, container::SingleStream& found);

/// Makes the media that of the stream which a sniffer has found.
void adopt_single_stream(const common::Host& host, Media& media, const container::SingleStream& found);

}  // namespace engine
