// Packs and packets of system and program streams. Time stamps and clock references count at 90 kHz.
#pragma once

#include <optional>

#include "tests/support/bit_writer.h"

namespace test {

/// The CRC_32 of ISO/IEC 13818-1 annex A, appended.
inline Data with_crc(const Data& data) {
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t byte : data) {
        crc ^= uint32_t{byte} << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ (crc >> 31 != 0 ? 0x04C11DB7 : 0);
    }
    return join({data, BitWriter().u32(crc).data()});
}

inline Data descriptor(uint8_t tag, const Data& body) {
    return join({{tag, static_cast<uint8_t>(body.size())}, body});
}

inline Data registration(std::string_view format_identifier) {
    return descriptor(5, ascii(format_identifier));
}

/// 33 bits between marker bits.
inline BitWriter& write_time(BitWriter& writer, int64_t time) {
    const auto value = static_cast<uint64_t>(time);
    return writer.bits(3, value >> 30).flag(true).bits(15, value >> 15).flag(true).bits(15, value).flag(true);
}

inline Data mpeg1_pack(int64_t scr = 0) {
    BitWriter writer;
    write_time(writer.bytes(start_code(0xBA)).bits(4, 2), scr);
    return writer.flag(true).bits(22, 3528).flag(true).data();
}

inline Data mpeg2_pack(int64_t scr = 0, size_t stuffing = 0) {
    BitWriter writer;
    write_time(writer.bytes(start_code(0xBA)).bits(2, 1), scr).bits(9, 0).flag(true);
    return writer.bits(22, 25200).bits(7, 0x7F).bits(3, stuffing).bytes(Data(stuffing, 0xFF)).data();
}

/// A start code, a length and the bytes that it counts.
inline Data system_packet(uint8_t stream_id, const Data& body) {
    return join({start_code(stream_id), BitWriter().u16(body.size()).data(), body});
}

struct PesOptions {
    std::optional<int64_t> pts;
    /// Written only together with a `pts`.
    std::optional<int64_t> dts;
    size_t stuffing = 0;
    uint8_t scrambling = 0;
    /// The length field is 0.
    bool unbounded = false;
};

inline Data time_stamps(const PesOptions& options) {
    BitWriter writer;
    if (options.pts) write_time(writer.bits(4, options.dts ? 3 : 2), *options.pts);
    if (options.pts && options.dts) write_time(writer.bits(4, 1), *options.dts);
    return writer.data();
}

/// An MPEG-2 PES packet.
inline Data pes(uint8_t stream_id, const Data& payload, const PesOptions& options = {}) {
    const Data fields = join({time_stamps(options), Data(options.stuffing, 0xFF)});
    BitWriter header;
    header.bits(2, 2).bits(2, options.scrambling).bits(4, 0);
    header.flag(options.pts.has_value()).flag(options.pts && options.dts).bits(6, 0).u8(fields.size());
    Data packet = system_packet(stream_id, join({header.data(), fields, payload}));
    if (options.unbounded) packet[4] = packet[5] = 0;
    return packet;
}

inline Data mpeg1_packet(uint8_t stream_id, const Data& payload, const PesOptions& options = {}) {
    const Data times = options.pts ? time_stamps(options) : Data{0x0F};
    return system_packet(stream_id, join({Data(options.stuffing, 0xFF), times, payload}));
}

/// A packet of private stream 1 with the sub-header of DVD audio. That of LPCM goes on in `payload`.
inline Data dvd_audio_pes(uint8_t substream_id, const Data& payload, const PesOptions& options = {},
                          uint16_t first_access_unit = 1) {
    return pes(0xBD, join({BitWriter().u8(substream_id).u8(1).u16(first_access_unit).data(), payload}), options);
}

struct MapEntry {
    uint8_t stream_type;
    uint8_t stream_id;
    Data descriptors;
};

inline Data program_stream_map(const std::vector<MapEntry>& entries, const Data& descriptors = {}) {
    BitWriter map;
    for (const MapEntry& entry : entries)
        map.u8(entry.stream_type).u8(entry.stream_id).u16(entry.descriptors.size()).bytes(entry.descriptors);
    BitWriter body;
    body.u16(0xE0FF).u16(descriptors.size()).bytes(descriptors).u16(map.data().size()).bytes(map.data());
    return with_crc(BitWriter().bytes(start_code(0xBC)).u16(body.data().size() + 4).bytes(body.data()).data());
}

/// The PCI and the DSI packet of a DVD's navigation pack, with their data filled up with zeros.
inline Data nav_packets(Data pci = {}, Data dsi = {}) {
    pci.resize(979);
    dsi.resize(1017);
    return join({system_packet(0xBF, join({{0}, pci})), system_packet(0xBF, join({{1}, dsi}))});
}

inline Data pva_packet(uint8_t stream_id, uint8_t counter, uint8_t flags, const Data& payload) {
    return join({{'A', 'V', stream_id, counter, 0x55, flags}, BitWriter().u16(payload.size()).data(), payload});
}

}  // namespace test
