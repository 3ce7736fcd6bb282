/*
 * Decodes a program stream map in one forward pass: fixed fields, the map's own descriptors, then
 * the loop of entries. The bound decides whether that loop is cut at its stated length or may read
 * on to the CRC.
 */
#include "common/program_stream_map.h"

#include <algorithm>

namespace common {

std::optional<ProgramStreamMapFields> decode_program_stream_map(Bytes packet, MapEntryBound bound) {
    // The start code and program_stream_map_length; the CRC.
    constexpr size_t kPrefixSize = 6, kCrcSize = 4;
    constexpr size_t kEntrySize = 4;

    // The minimum keeps the subtraction from wrapping when the packet is shorter than a CRC.
    ByteCursor cursor(packet.first(packet.size() - std::min(packet.size(), kCrcSize)));
    cursor.skip(kPrefixSize);
    ProgramStreamMapFields map;
    const uint8_t version = cursor.u8();
    map.current_next_indicator = version >> 7 != 0;
    map.program_stream_map_version = version & 0x1F;
    map.marker_bit = (cursor.u8() & 1) != 0;
    map.descriptors = cursor.bytes(cursor.u16());
    const size_t elementary_stream_map_length = cursor.u16();
    const bool is_syntax_bound = bound == MapEntryBound::stream_map;
    ByteCursor entries(is_syntax_bound ? cursor.bytes(elementary_stream_map_length) : cursor.rest());
    if (is_syntax_bound && cursor.overrun()) return std::nullopt;

    for (size_t used = 0; used + kEntrySize <= elementary_stream_map_length && entries.left() >= kEntrySize;) {
        // The braces fix the evaluation order from left to right, which the successive reads rely
        // on.
        const ProgramStreamMapFields::Entry entry{entries.u8(), entries.u8(), entries.bytes(entries.u16())};
        if (entries.overrun()) return std::nullopt;
        // With a length of 10, an entry with 3 descriptor bytes uses 7, and the 3 left cannot hold
        // another.
        used += kEntrySize + entry.descriptors.size();
        map.entries.push_back(entry);
    }
    return map;
}

}  // namespace common
