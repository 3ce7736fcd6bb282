// Pack and packet headers of ISO/IEC 11172-1 and ISO/IEC 13818-1. Every span here begins at a start code.
#pragma once

#include <optional>

#include "common/bytes.h"
#include "common/clock.h"
#include "container/mpeg/stream_id.h"

namespace container {

/// The start code and the 16-bit length that every packet begins with.
constexpr size_t kPesPrefixSize = 6;
/// Up to and including PES_header_data_length.
constexpr size_t kPesFixedHeaderSize = 9;
constexpr size_t kMaxPesHeaderSize = kPesFixedHeaderSize + 255;
constexpr size_t kMaxPackHeaderSize = 21;

constexpr uint8_t stream_id_of(common::Bytes packet) {
    return packet[3];
}

/// The bytes of a packet, its prefix included, as its length field gives them.
constexpr size_t packet_size_of(common::Bytes packet) {
    return kPesPrefixSize + common::read_be16(&packet[4]);
}

struct PackHeader {
    bool is_mpeg2;
    /// The system clock reference, in ticks.
    int64_t scr;
    /// With the start code and the stuffing, of which some may lie beyond the bytes given.
    size_t size;
};

/// Nothing when the marker bits are those of neither standard, or the bytes end inside the fixed fields.
std::optional<PackHeader> decode_pack_header(common::Bytes pack);

struct PesHeader {
    /// From the start code to the payload.
    size_t size = kPesPrefixSize;
    /// What the length field leaves for the payload; nothing when that field is 0 and the packet has no set end.
    std::optional<size_t> payload_size;
    /// In ticks.
    int64_t pts = common::kNoTime;
    /// In ticks. Read from MPEG-2 headers only.
    int64_t dts = common::kNoTime;
};

/// Whether the byte after the length field begins with the '10' of an MPEG-2 PES header.
constexpr bool has_mpeg2_marker(common::Bytes packet) {
    return packet.size() > kPesPrefixSize && (packet[kPesPrefixSize] & 0xC0) == 0x80;
}

/// The PES_scrambling_control of an MPEG-2 packet; 0 when the bytes end before it.
constexpr uint8_t pes_scrambling_of(common::Bytes packet) {
    return packet.size() > kPesPrefixSize ? packet[kPesPrefixSize] >> 4 & 3 : 0;
}

/// How many bytes `parse_mpeg2_pes_header` needs, as far as the bytes so far tell.
size_t pes_header_size(common::Bytes packet);

/// Also takes the packets that have no header extension. Nothing when the marker is missing, the header is too short
/// for its time stamp, or the bytes end inside it.
std::optional<PesHeader> parse_mpeg2_pes_header(common::Bytes packet);

/// Whether the bytes begin with the whole header of a PES packet.
bool begins_with_pes_header(common::Bytes bytes);

/// The payload size of a transport stream's packet whose `headers`, its PES header and any private header after it,
/// are gathered, and are followed by `rest`. Nothing when its length is 0, ends inside them, or leaves nothing after
/// them while no PES header follows: the low 16 bits of a length that does not fit may read so, and the packet then
/// runs to its PID's next unit start.
std::optional<size_t> bounded_payload_size(const PesHeader& header, common::Bytes headers, common::Bytes rest);

/// Whether the bytes are all 0x00 or all 0xFF, as some muxers fill the transport packets after a PES packet's end.
/// Other bytes there show that its length was wrong.
bool is_stuffing(common::Bytes bytes);

struct Mpeg1PacketHeader {
    /// Nothing when the header has no legal form, or the bytes end inside it.
    std::optional<PesHeader> header;
    /// A buffer size field was followed by something that cannot follow it.
    bool is_corrupt = false;
};

/// As many as ISO/IEC 11172-1 allows.
constexpr size_t kMaxMpeg1Stuffing = 16;

/// Takes up to `max_stuffing` stuffing bytes.
Mpeg1PacketHeader parse_mpeg1_packet_header(common::Bytes packet, size_t max_stuffing = kMaxMpeg1Stuffing);

}  // namespace container
