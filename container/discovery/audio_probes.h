// Each probe tests for frames that follow each other from the reader's position on. None moves the reader.
#pragma once

#include "container/discovery/sniffer.h"

namespace container {

Sniffed probe_mpeg_audio(Reader& reader, const SniffOptions& options);
Sniffed probe_adts(Reader& reader, const SniffOptions& options);
Sniffed probe_ac3(Reader& reader, const SniffOptions& options);
Sniffed probe_prefixed_ac3(Reader& reader, const SniffOptions& options);

}  // namespace container
