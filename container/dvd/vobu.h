// Looks into the video object units of a DVD. No function here makes the reader forget a failure.
#pragma once

#include "container/discovery/scan.h"
#include "container/dvd/cells.h"
#include "container/mpeg/nav_packet.h"
#include "container/mpeg/system_framer.h"

namespace container {

/// What tells the packets of a stream.
struct StreamIds {
    uint8_t stream_id = 0;
    /// 0 outside private stream 1.
    uint8_t substream_id = 0;

    bool operator==(const StreamIds&) const = default;
};

/// The stream that a packet belongs to.
StreamIds ids_of(const SystemPacket& packet);

/// Moves to the first packet that begins from `first` up to `last` and that `accept` takes.
template <typename Accept>
std::optional<SystemPacket> find_packet(Reader& reader, int64_t first, int64_t last, Accept&& accept) {
    // Unlike a seek, a skip takes a position beyond the files for the end of the data.
    if (!go_to(reader, std::min(first, reader.position()))) return std::nullopt;
    reader.skip_bytes(static_cast<size_t>(first - reader.position()));
    while (const std::optional<SystemPacket> packet = peek_system_packet(reader, last)) {
        if (!packet->pack && accept(*packet)) return packet;
        packet->consume(reader);
    }
    return std::nullopt;
}

/// These move to the first such packet from `first` up to `last`. The view lasts until the reader reads on.
std::optional<Pci> read_nav_pci(Reader& reader, int64_t first, int64_t last);
std::optional<Dsi> read_nav_dsi(Reader& reader, int64_t first, int64_t last);

struct TitlePosition {
    size_t cell_index;
    int64_t position;
};

/// The last VOBU in which a stream begins before a time, or else the title's first. Nothing for a time past every cell.
std::optional<TitlePosition> find_dvd_seek_position(Reader& reader, const CellList& cells, StreamIds stream,
                                                    int64_t time);

}  // namespace container
