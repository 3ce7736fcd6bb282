/*
 * Finds packets by their two sync bytes and cuts them by the length in their header. The pair
 * check only peeks, while parsing consumes the packet it returns.
 */
#include "container/mpeg/pva.h"

namespace container {

bool is_at_pva_packet_pair(Reader& reader) {
    const common::Bytes header = reader.peek(kPvaHeaderSize);
    if (header.size() < kPvaHeaderSize || !has_pva_sync(header)) return false;
    // The size is copied out before the longer peek, which may invalidate the header span.
    const size_t size = pva_packet_size(header);
    return has_pva_sync(common::drop(reader.peek(size + kPvaHeaderSize), size));
}

std::optional<PvaPacket> parse_pva_header(Reader& reader, int64_t last) {
    const auto find_sync = [](common::Bytes bytes) {
        size_t at = 0;
        while (at < bytes.size() && !has_pva_sync(bytes.subspan(at))) ++at;
        return at;
    };
    if (!find_pattern(reader, kPvaHeaderSize, last, find_sync)) return std::nullopt;

    const size_t size = pva_packet_size(reader.peek(kPvaHeaderSize));
    const common::Bytes bytes = common::take(reader.peek(size), size);
    // Returning here leaves the reader at the sync bytes, so a later call starts with this same
    // packet.
    if (bytes.size() < size && (reader.more_may_follow() || reader.failed())) return std::nullopt;
    const PvaPacket packet{reader.position(), bytes[2], bytes[3], bytes[5], bytes.subspan(kPvaHeaderSize)};
    reader.consume(bytes.size());
    return packet;
}

}  // namespace container
