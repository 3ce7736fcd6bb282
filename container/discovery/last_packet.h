// Finds the last packet of a growing file, which may not be whole yet. Each function moves the list's data end to
// the byte before that packet, and answers false when there is none.
#pragma once

#include "container/input/reader.h"

namespace container {

/// The packets that count are those whose start code has an id that `starts_unit` takes.
bool trim_program_stream_end(Reader& reader, FileList& files, bool (*starts_unit)(uint8_t stream_id));
bool trim_transport_stream_end(Reader& reader, FileList& files, size_t packet_size);
bool trim_pva_end(Reader& reader, FileList& files);

}  // namespace container
