// Makes the records of programs and streams, in the host's memory. A failed allocation is reported, and throws.
#pragma once

#include "container/discovery/scan.h"
#include "engine/media.h"

namespace engine {

/// Appends an empty program to the media.
program_struct& create_program(const common::Host& host, Media& media);
/// Appends an empty stream to the media, and to one of its programs.
stream_struct& create_stream(const common::Host& host, Media& media, program_struct& program);
/// The same for a stream of a DVD title.
stream_struct& create_title_stream(const common::Host& host, Media& media, program_struct& title);
/// The program and the stream of an input that holds nothing else.
stream_struct& create_single_stream(const common::Host& host, Media& media);
/// The one program of an input without tables, with the streams that a scan of its packets has found.
void create_scanned_program(const common::Host& host, Media& media, const std::vector<container::FoundStream>& streams);

}  // namespace engine
