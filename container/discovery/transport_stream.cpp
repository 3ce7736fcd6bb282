#include "container/discovery/transport_stream.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace container {
namespace {

using common::Bytes;

/// How many packets have to follow the first for its size to count.
constexpr size_t kFollowers = 5;
/// What may come before the first sync byte.
constexpr std::array<size_t, 3> kPrefixSizes{0, 4, 16};

std::optional<size_t> packet_size_at_position(Reader& reader, int64_t short_input_size) {
    for (const size_t size : {188U, 192U, 204U}) {
        const bool is_short = short_input_size <= static_cast<int64_t>(kFollowers * size);
        if (has_ts_sync_bytes(reader, size, is_short ? 1 : kFollowers)) return size;
    }
    return std::nullopt;
}

std::optional<FoundStream> stream_of(const TsPacket& packet, bool lists_sections) {
    FoundStream stream{.pid = packet.pid(), .ts_scrambling = packet.transport_scrambling_control()};
    if (stream.ts_scrambling != 0) return stream;

    const Bytes payload = packet.payload();
    if (!packet.payload_unit_start_indicator() || payload.size() < common::kStartCodeSize) return std::nullopt;
    if (!common::has_start_code_prefix(payload)) return lists_sections ? std::optional(stream) : std::nullopt;
    const uint8_t stream_id = stream_id_of(payload);
    if (!is_audio_id(stream_id) && !is_video_id(stream_id)) return stream;
    if (!has_mpeg2_marker(payload)) return std::nullopt;
    stream.stream_class = class_of_stream_id(stream_id);
    stream.stream_id = stream_id;
    stream.pes_scrambling = pes_scrambling_of(payload);
    return stream;
}

}  // namespace

bool has_ts_sync_bytes(Reader& reader, size_t packet_size, size_t followers) {
    const size_t last = followers * packet_size;
    const Bytes bytes = reader.peek(last + 1);
    for (size_t at = 0; at <= last; at += packet_size)
        if (at >= bytes.size() || bytes[at] != kTsSyncByte) return false;
    return true;
}

std::optional<size_t> detect_ts_packet_size(Reader& reader, int64_t start, int64_t short_input_size) {
    for (const size_t offset : kPrefixSizes) {
        if (!go_to(reader, start)) break;
        reader.skip_bytes(offset);
        if (const std::optional<size_t> size = packet_size_at_position(reader, short_input_size)) return size;
    }
    return std::nullopt;
}

std::optional<size_t> scan_for_ts_packet_size(Reader& reader, int64_t start, int64_t short_input_size) {
    constexpr int64_t kLimit = 32 * common::kKiB;
    for (go_to(reader, start); find_byte(reader, kTsSyncByte, kLimit - 1); reader.consume(1))
        if (const std::optional<size_t> size = packet_size_at_position(reader, short_input_size)) return size;
    return std::nullopt;
}

bool may_begin_transport_stream(Reader& reader, int64_t start) {
    constexpr size_t kLargestPacket = 204;
    constexpr size_t kDecisiveSize = (kFollowers + 1) * kLargestPacket + 1;
    const Bytes bytes = peek_at(reader, start, kDecisiveSize);
    if (bytes.size() >= kDecisiveSize) return false;
    const auto has_sync_byte = [&](size_t offset) { return offset < bytes.size() && bytes[offset] == kTsSyncByte; };
    return std::ranges::any_of(kPrefixSizes, has_sync_byte) || scan_for_ts_packet_size(reader, start, 0);
}

std::vector<FoundStream> scan_ts_packets(Reader& reader, const TsScanOptions& options) {
    constexpr uint16_t kFirstStreamPid = 16;
    std::vector<FoundStream> streams;
    std::bitset<kPidCount> seen;
    StreamMask mask(options.stream_mask);
    TsWalker walker(reader, options.packet_size, options.limit);
    while (!mask.is_satisfied()) {
        const std::optional<TsPacket> packet = walker.next();
        if (!packet) break;
        if (packet->pid() < kFirstStreamPid || packet->pid() == kNullPid || seen[packet->pid()]) continue;
        if (const std::optional<FoundStream> stream = stream_of(*packet, options.lists_sections)) {
            seen[stream->pid] = true;
            mask.note(stream->stream_class);
            streams.push_back(*stream);
        }
    }
    return streams;
}

}  // namespace container
