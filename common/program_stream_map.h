// The program stream map of ISO/IEC 13818-1 2.5.4, which both families read.
#pragma once

#include <optional>
#include <vector>

#include "common/bytes.h"

namespace common {

/// The fields of a map. Its descriptors point into the packet that it was read from.
struct ProgramStreamMapFields {
    struct Entry {
        uint8_t stream_type;
        uint8_t elementary_stream_id;
        Bytes descriptors;
    };

    bool current_next_indicator = false;
    uint8_t program_stream_map_version = 0;
    bool marker_bit = false;
    /// The loop of program_stream_info_length.
    Bytes descriptors;
    std::vector<Entry> entries;
};

/// Where the entries of a map may end.
enum class MapEntryBound : uint8_t {
    /// With the elementary stream map, as the syntax has it. A loop that runs past its length is an error.
    stream_map,
    /// At the CRC: a probe takes every entry that begins inside the elementary stream map, and a map whose loop of
    /// descriptors runs past the packet has no entries.
    crc,
};

/// `packet` runs from the start code to the end of the CRC, which is left to the caller to check. Nothing when an
/// entry runs past its bound.
std::optional<ProgramStreamMapFields> decode_program_stream_map(Bytes packet, MapEntryBound bound);

}  // namespace common
