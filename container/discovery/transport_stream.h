// Recognises a transport stream, and finds the streams of one that has no tables.
#pragma once

#include <optional>
#include <vector>

#include "container/discovery/scan.h"
#include "container/mpeg/ts_framer.h"

namespace container {

/// An input of at most this size may be too short to show its packet size.
constexpr int64_t kTsDetectionSize = 16 + 5 * 204;

/// Whether there is a sync byte at the position, and at the start of so many packets after it.
bool has_ts_sync_bytes(Reader& reader, size_t packet_size, size_t followers);

/// The distance between sync bytes, when the first lies 0, 4 or 16 bytes after `start` and five more follow it.
/// One is enough where they could not all lie below `short_input_size`.
std::optional<size_t> detect_ts_packet_size(Reader& reader, int64_t start, int64_t short_input_size = kNoLimit);
/// The same for a first sync byte anywhere near the start.
std::optional<size_t> scan_for_ts_packet_size(Reader& reader, int64_t start, int64_t short_input_size = kNoLimit);
/// Whether the data is too short for those two to tell, but has sync bytes where a transport stream would.
bool may_begin_transport_stream(Reader& reader, int64_t start);

/// Yields the sound packets of an input, from its start up to a limit.
class TsWalker {
public:
    TsWalker(Reader& reader, size_t packet_size, int64_t limit) : reader_(reader), framer_(packet_size), limit_(limit) {
        go_to(reader, 0);
    }

    std::optional<TsPacket> next() {
        std::optional<TsPacket> packet;
        do packet = framer_.next(reader_, limit_ - 1);
        while (packet && (!packet->is_sound() || packet->adaptation_field_control() == 0));
        return packet;
    }

private:
    Reader& reader_;
    TsFramer framer_;
    int64_t limit_;
};

struct TsScanOptions {
    size_t packet_size = kTsPacketSize;
    int64_t limit = 0;
    uint32_t stream_mask = 0;
    /// A PID whose units are not PES packets is a stream too.
    bool lists_sections = false;
};

/// One stream for each PID that starts a unit or is scrambled. All but audio and video are of class `other`.
std::vector<FoundStream> scan_ts_packets(Reader& reader, const TsScanOptions& options);

}  // namespace container
