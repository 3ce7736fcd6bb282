/*
 * Scans a stream byte by byte for the sync word of a header, reads the header's size and
 * overwrites its last two bytes with a CRC-16.
 */
#pragma once

#include "common/bytes.h"
#include "tests/support/bit_writer.h"

namespace test {

/// Gives each DTS-HD substream header of a stream the check value that its bytes call for.
inline Data with_dts_header_crcs(Data stream) {
    constexpr size_t kUncheckedSize = 5, kMinHeaderSize = 10;
    for (size_t at = 0; at + kMinHeaderSize <= stream.size(); ++at) {
        if (common::read_be32(&stream[at]) != 0x64582025) continue;
        const uint32_t fields = common::read_be16(&stream[at + kUncheckedSize]);
        const bool is_long = (fields & 0x2000) != 0;
        // The field holds the size less one: in the short form, 0x03E0 gives 0x1F + 1 = 32 bytes.
        const size_t size = (is_long ? fields >> 1 & 0xFFF : fields >> 5 & 0xFF) + 1;
        if (size < kMinHeaderSize || at + size > stream.size()) continue;

        uint32_t crc = 0xFFFF;
        // Of 32 bytes, those at 5 to 29 count. Bits above the low 16 of `crc` are dropped by the
        // casts below.
        for (const uint8_t byte : std::span(stream).subspan(at + kUncheckedSize, size - kUncheckedSize - 2)) {
            crc ^= uint32_t{byte} << 8;
            for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ ((crc & 0x8000) != 0 ? 0x1021 : 0);
        }
        stream[at + size - 2] = static_cast<uint8_t>(crc >> 8);
        stream[at + size - 1] = static_cast<uint8_t>(crc);
        // The loop's increment adds the remaining byte.
        at += size - 1;
    }
    return stream;
}

}  // namespace test
