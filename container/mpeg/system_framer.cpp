/*
 * Steps from start code to start code until one begins a pack header or a packet, and returns that
 * without consuming it, so the caller must move the reader before asking for the next.
 */
#include "container/mpeg/system_framer.h"

#include "common/start_code.h"

namespace container {

std::optional<SystemPacket> peek_system_packet(Reader& reader, int64_t last, CutPacket cut) {
    for (; find_start_code(reader, last); reader.consume(common::kStartCodeSize)) {
        const uint8_t stream_id = stream_id_of(reader.peek(common::kStartCodeSize));
        if (stream_id < kPackHeaderId) continue;

        const size_t header_size = stream_id == kPackHeaderId ? kMaxPackHeaderSize : kPesPrefixSize;
        common::Bytes bytes = reader.peek(header_size);
        const bool is_final = !reader.more_may_follow() && !reader.failed();
        // A pack header takes 12 to 21 bytes, so at the end of the data fewer than 21 will do, and
        // decode_pack_header judges what is there.
        if (bytes.size() < (is_final ? kPesPrefixSize : header_size)) break;
        if (stream_id == kPackHeaderId) {
            const std::optional<PackHeader> pack = decode_pack_header(bytes);
            if (!pack) continue;
            return SystemPacket{common::take(bytes, pack->size), reader.position(), pack};
        }

        const size_t size = packet_size_of(bytes);
        bytes = reader.peek(size);
        // A failed read gives up the packet even with CutPacket::take.
        if (bytes.size() < size && (reader.failed() || (reader.more_may_follow() && cut == CutPacket::wait))) break;
        return SystemPacket{common::take(bytes, size), reader.position()};
    }
    return std::nullopt;
}

}  // namespace container
