/*
 * Decodes pack and packet headers from spans that may be cut short. The packet parsers work out
 * the header's full size first and read time stamps only when the span holds that much. Payload
 * sizes come from the length field, where 0 leaves the payload without a set end.
 */
#include "container/mpeg/pes.h"

#include <algorithm>

#include "common/start_code.h"

namespace container {
namespace {

using common::Bytes;
using common::kTicksPerTimestamp;
using common::read_be16;
using common::read_be32;

constexpr size_t kTimestampSize = 5;

/// 33 bits between marker bits, as ticks.
int64_t read_timestamp(const uint8_t* field) {
    // The bytes 21 00 05 BF 21 give 0, 2 << 15 and 24464, together 90000; the shifts by 1 drop the
    // marker bits.
    const int64_t value =
        int64_t{field[0] >> 1 & 7} << 30 | read_be16(field + 1) >> 1 << 15 | read_be16(field + 3) >> 1;
    return value * kTicksPerTimestamp;
}

int64_t read_mpeg2_scr(const uint8_t* field) {
    const uint64_t bits = uint64_t{read_be32(field)} << 16 | read_be16(field + 4);
    const uint64_t base = (bits >> 43 & 7) << 30 | (bits >> 27 & 0x7FFF) << 15 | (bits >> 11 & 0x7FFF);
    return static_cast<int64_t>(base * kTicksPerTimestamp + (bits >> 1 & 0x1FF));
}

std::optional<size_t> payload_size_after(Bytes packet, size_t header_size) {
    const size_t packet_size = packet_size_of(packet);
    if (packet_size == kPesPrefixSize) return std::nullopt;
    // A length field of 2 makes a packet of 8 bytes, less than a 9-byte header; the min turns that
    // into 0 instead of letting the unsigned subtraction wrap.
    return packet_size - std::min(packet_size, header_size);
}

}  // namespace

std::optional<PackHeader> decode_pack_header(Bytes pack) {
    constexpr size_t kMpeg1Size = 12;
    constexpr size_t kMpeg2Size = 14;
    if (pack.size() < kMpeg1Size) return std::nullopt;
    const uint8_t* fields = &pack[common::kStartCodeSize];
    const uint32_t markers = read_be32(fields);
    if ((markers & 0xF1000100) == 0x21000100) return PackHeader{false, read_timestamp(fields), kMpeg1Size};
    if ((markers & 0xC4000400) != 0x44000400 || pack.size() < kMpeg2Size) return std::nullopt;
    const size_t pack_stuffing_length = pack[kMpeg2Size - 1] & 7;
    return PackHeader{true, read_mpeg2_scr(fields), kMpeg2Size + pack_stuffing_length};
}

size_t pes_header_size(Bytes packet) {
    // The answer grows from 6 to 9 to the full size as bytes are added, so it must be asked for
    // again after each addition.
    if (packet.size() < kPesPrefixSize || !has_pes_header_extension(stream_id_of(packet))) return kPesPrefixSize;
    if (packet.size() < kPesFixedHeaderSize || !has_mpeg2_marker(packet)) return kPesFixedHeaderSize;
    return kPesFixedHeaderSize + packet[kPesFixedHeaderSize - 1];
}

std::optional<PesHeader> parse_mpeg2_pes_header(Bytes packet) {
    PesHeader header{.size = pes_header_size(packet)};
    // Once this passes, the length and flag bytes that are read below are known to be present.
    if (packet.size() < header.size) return std::nullopt;
    header.payload_size = payload_size_after(packet, header.size);
    if (!has_pes_header_extension(stream_id_of(packet))) return header;
    if (!has_mpeg2_marker(packet)) return std::nullopt;
    if (const bool has_pts = (packet[7] & 0x80) != 0; has_pts) {
        if (header.size < kPesFixedHeaderSize + kTimestampSize) return std::nullopt;
        header.pts = read_timestamp(&packet[kPesFixedHeaderSize]);
        // A DTS flag without room for a second stamp is ignored, and the PTS stands.
        if (const bool has_dts = (packet[7] & 0x40) != 0;
            has_dts && header.size >= kPesFixedHeaderSize + 2 * kTimestampSize)
            header.dts = read_timestamp(&packet[kPesFixedHeaderSize + kTimestampSize]);
    }
    return header;
}

bool begins_with_pes_header(Bytes bytes) {
    // Ids below 0xBB belong to pack headers and elementary start codes, in which bytes 4 and 5 are
    // no length.
    return bytes.size() >= kPesPrefixSize && common::has_start_code_prefix(bytes) &&
           stream_id_of(bytes) >= kSystemHeaderId && parse_mpeg2_pes_header(bytes).has_value();
}

std::optional<size_t> bounded_payload_size(const PesHeader& header, Bytes headers, Bytes rest) {
    const size_t packet_size = packet_size_of(headers);
    // Fourteen header bytes with a length field of 8 leave nothing for the payload; that is
    // believed only if a PES header follows.
    if (packet_size < headers.size() || (packet_size == headers.size() && !begins_with_pes_header(rest)))
        return std::nullopt;
    return header.payload_size;
}

bool is_stuffing(Bytes bytes) {
    const auto is_all = [bytes](uint8_t value) { return std::ranges::count(bytes, value) == std::ssize(bytes); };
    return is_all(0x00) || is_all(0xFF);
}

Mpeg1PacketHeader parse_mpeg1_packet_header(Bytes packet, size_t max_stuffing) {
    constexpr uint8_t kPtsOnly = 2, kPtsAndDts = 3, kNoTimestamps = 0x0F;

    size_t at = kPesPrefixSize;
    while (at < packet.size() && at - kPesPrefixSize < max_stuffing && packet[at] == 0xFF) ++at;
    const bool has_std_buffer = at < packet.size() && packet[at] >> 6 == 1;
    if (has_std_buffer) at += 2;
    // Stepping over the buffer field can pass the end of the bytes, and a header cut here is not
    // marked corrupt.
    if (at >= packet.size()) return {};

    const uint8_t form = packet[at] >> 4;
    const bool has_pts = form == kPtsOnly || form == kPtsAndDts;
    if (!has_pts && packet[at] != kNoTimestamps) return {.is_corrupt = has_std_buffer};
    // Two stuffing bytes, a buffer field and a lone PTS give 6 + 2 + 2 + 5 = 15.
    PesHeader header{.size = at + (form == kPtsAndDts ? 2 * kTimestampSize : has_pts ? kTimestampSize : 1)};
    if (packet.size() < header.size) return {};
    header.payload_size = payload_size_after(packet, header.size);
    if (has_pts) header.pts = read_timestamp(&packet[at]);
    return {header};
}

}  // namespace container
