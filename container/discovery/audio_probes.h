// Each probe tests for frames that follow each other from the reader's position on. None moves the reader.
#pragma once

#include "container/discovery/sniffer.h"

namespace container {

/// Whether a word can begin an ADTS header: its sync word, layer 0 and a sampling_frequency_index that is not reserved
/// (ISO/IEC 13818-7 6.2).
bool may_begin_adts(uint32_t word);

Sniffed probe_mpeg_audio(Reader& reader, const SniffOptions& options);
Sniffed probe_adts(Reader& reader, const SniffOptions& options);
Sniffed probe_ac3(Reader& reader, const SniffOptions& options);
Sniffed probe_prefixed_ac3(Reader& reader, const SniffOptions& options);

}  // namespace container
