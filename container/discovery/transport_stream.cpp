#include "container/discovery/transport_stream.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace container {
namespace {

using common::Bytes;

/// How many packets have to follow the first for its size to count.
constexpr size_t kFollowers = 5;
/// What may come before the first sync byte.
constexpr std::array<size_t, 3> kPrefixSizes{0, 4, 16};
constexpr std::array<size_t, 3> kPacketSizes{188, 192, 204};
/// The arrival time code in front of a 192-byte packet.
constexpr size_t kTimecodeSize = 4;
/// A stream's first sync byte lies this close to its start.
constexpr size_t kScanSize = 32 * common::kKiB;
static_assert(TsPacketSizeSearch::kDecisiveSize == kScanSize + kFollowers * kPacketSizes.back() + 1);

std::optional<size_t> packet_size_at_position(Reader& reader, int64_t short_input_size) {
    for (const size_t size : kPacketSizes) {
        const bool is_short = short_input_size <= static_cast<int64_t>(kFollowers * size);
        if (has_ts_sync_bytes(reader, size, is_short ? 1 : kFollowers)) return size;
    }
    return std::nullopt;
}

/// How the bytes after a sync byte fit a packet size: whether they rule it out, and how many of the sync bytes that
/// are to follow it they show.
struct Fit {
    bool is_ruled_out;
    size_t shown;
};

Fit sync_bytes_fit(Bytes head, size_t at, size_t packet_size) {
    size_t shown = 0;
    for (size_t next = at + packet_size; shown < kFollowers && next < head.size(); next += packet_size, ++shown)
        if (head[next] != kTsSyncByte) return {true, shown};
    return {false, shown};
}

/// The two high bytes of the time code before a 192-byte packet change slowly, so they can repeat as sync bytes
/// do. A sync byte that has another 3 or 4 bytes behind it, which fits as well, lies in a time code. While that
/// cannot be told, the fit shows nothing.
Fit fit_of(Bytes head, size_t at, size_t packet_size) {
    Fit fit = sync_bytes_fit(head, at, packet_size);
    if (fit.is_ruled_out || packet_size != kTsPacketSize + kTimecodeSize) return fit;
    for (const size_t to_sync : {kTimecodeSize, kTimecodeSize - 1}) {
        if (at + to_sync < head.size() && head[at + to_sync] != kTsSyncByte) continue;
        const Fit behind = sync_bytes_fit(head, at + to_sync, packet_size);
        if (behind.is_ruled_out) continue;
        if (behind.shown > 0) return {true, 0};
        fit.shown = 0;
    }
    return fit;
}

/// Whether a packet of that size would begin the bytes: at its sync byte, or at the time code in front of it.
bool begins_packet(size_t at, size_t packet_size) {
    return at == 0 || (at == kTimecodeSize && packet_size == kTsPacketSize + kTimecodeSize);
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
    for (go_to(reader, start); find_byte(reader, kTsSyncByte, kScanSize - 1); reader.consume(1))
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

TsPacketSizeSearch::Verdict TsPacketSizeSearch::look(Bytes head) {
    if (packet_size_ != 0) return Verdict::found;
    for (; candidate_ < std::min(head.size(), kScanSize); candidate_ = next_candidate(head)) {
        if (head[candidate_] != kTsSyncByte) continue;
        std::optional<size_t> first;
        size_t first_shown = 0, fitting = 0;
        for (const size_t size : kPacketSizes) {
            const Fit fit = fit_of(head, candidate_, size);
            if (fit.is_ruled_out) continue;
            ++fitting;
            if (!first) {
                first = size;
                first_shown = fit.shown;
            }
        }
        if (!first) continue;
        if (first_shown == kFollowers || (fitting == 1 && first_shown > 0 && begins_packet(candidate_, *first))) {
            packet_size_ = *first;
            return Verdict::found;
        }
        return Verdict::undecided;
    }
    return Verdict::none;
}

std::optional<size_t> TsPacketSizeSearch::settle(Bytes head) {
    if (look(head) == Verdict::undecided) {
        const auto fits = [&](size_t size) { return !fit_of(head, candidate_, size).is_ruled_out; };
        if (const auto* size = std::ranges::find_if(kPacketSizes, fits); size != kPacketSizes.end())
            packet_size_ = *size;
    }
    return packet_size_ != 0 ? std::optional(packet_size_) : std::nullopt;
}

/// The sync byte after the candidate, or the end of the bytes.
size_t TsPacketSizeSearch::next_candidate(Bytes head) const {
    const Bytes rest = head.subspan(candidate_ + 1);
    const auto* found = static_cast<const uint8_t*>(std::memchr(rest.data(), kTsSyncByte, rest.size()));
    return found ? static_cast<size_t>(found - head.data()) : head.size();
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
