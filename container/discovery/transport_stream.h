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

/// Finds the packet size of pushed bytes, which may begin anywhere in a packet, as `scan_for_ts_packet_size` does
/// from a file. Bytes that begin with a packet are taken once they show a single one after it, as long as they fit no
/// other size. A candidate that the bytes rule out stays ruled out, so each look goes on where the last stopped.
class TsPacketSizeSearch {
public:
    enum class Verdict { found, undecided, none };
    /// No more bytes than these can change a verdict.
    static constexpr size_t kDecisiveSize = 32 * common::kKiB + 5 * 204 + 1;

    /// `head` holds the first bytes of the input: those of the last look, and perhaps more. `undecided` while a sync
    /// byte fits a size that the bytes are too few to confirm; `none` when every sync byte shown is ruled out.
    Verdict look(common::Bytes head);
    /// At the end of the input: the first size that the bytes do not rule out, if any.
    std::optional<size_t> settle(common::Bytes head);

    /// 0 until one is found.
    size_t packet_size() const { return packet_size_; }
    /// Once one is found: where the sync byte of the first packet lies.
    size_t first_sync() const { return candidate_; }

private:
    size_t next_candidate(common::Bytes head) const;

    /// Where the first sync byte lies that the bytes have not ruled out.
    size_t candidate_ = 0;
    size_t packet_size_ = 0;
};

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
