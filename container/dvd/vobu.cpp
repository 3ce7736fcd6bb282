/*
 * Finds where in a title's cells to begin reading for a given time. find_dvd_seek_position picks
 * the cell, find_vobu_by_time jumps ahead by the pointers of each DSI, and read_first_pts checks
 * where a jump has landed. Times are compared on the title's time line.
 */
#include "container/dvd/vobu.h"

namespace container {
namespace {

std::optional<common::Bytes> read_nav_data(Reader& reader, int64_t first, int64_t last, NavKind kind) {
    std::optional<NavPacket> nav;
    const auto is_wanted = [&](const SystemPacket& packet) {
        // Each packet seen overwrites nav, so after a hit it holds the accepted one.
        nav = packet.stream_id() == kPrivateStream2 ? decode_nav_packet(packet.bytes) : std::nullopt;
        return nav && nav->kind == kind;
    };
    return find_packet(reader, first, last, is_wanted) ? std::optional(nav->data) : std::nullopt;
}

/// The stream's first time stamp from a position to the end of the cell, on the title's time line.
std::optional<int64_t> read_first_pts(Reader& reader, const cell_struct& cell, int64_t position, StreamIds stream) {
    int64_t pts = common::kNoTime;
    const auto has_pts = [&](const SystemPacket& packet) {
        // Packets of other streams leave the stamp below zero, and the search goes on.
        if (ids_of(packet) == stream) pts = parse_mpeg2_pes_header(packet.bytes).value_or(PesHeader{}).pts;
        return pts >= 0;
    };
    return find_packet(reader, position, cell.last_byte, has_pts) ? std::optional(pts + cell.time_offset)
                                                                  : std::nullopt;
}

/// Follows the pointers from VOBU to VOBU. Nothing when the stream begins after the time even in the cell's first.
std::optional<int64_t> find_vobu_by_time(Reader& reader, const cell_struct& cell, StreamIds stream, int64_t time) {
    int64_t position = cell.first_byte;
    std::optional<int64_t> pts = read_first_pts(reader, cell, position, stream);
    if (!pts || *pts > time) return std::nullopt;
    while (*pts < time) {
        const std::optional<Dsi> dsi = read_nav_dsi(reader, position, cell.last_byte);
        const uint32_t sectors = dsi ? dsi->vobu_within(time - *pts).value_or(0) : 0;
        if (sectors == 0) break;
        // The pointer counts from the pack of the DSI, where the reader must still stand: from
        // sector 100, 30 leads to byte 130 * 2048 = 266,240.
        const int64_t next = sector_start(reader.position()) + sectors * kDvdSectorSize;
        pts = read_first_pts(reader, cell, next, stream);
        // A jump that reaches the time or finds no stamp is dropped, which keeps position at a
        // VOBU that begins before the time.
        if (!pts || *pts >= time) break;
        position = next;
    }
    return position;
}

}  // namespace

StreamIds ids_of(const SystemPacket& packet) {
    if (packet.stream_id() != kPrivateStream1) return {packet.stream_id()};
    // In private stream 1 the first byte after the PES header is the substream id.
    return {kPrivateStream1, common::ByteCursor(common::drop(packet.bytes, pes_header_size(packet.bytes))).u8()};
}

std::optional<Pci> read_nav_pci(Reader& reader, int64_t first, int64_t last) {
    const std::optional<common::Bytes> data = read_nav_data(reader, first, last, NavKind::pci);
    return data ? std::optional(Pci(*data)) : std::nullopt;
}

std::optional<Dsi> read_nav_dsi(Reader& reader, int64_t first, int64_t last) {
    const std::optional<common::Bytes> data = read_nav_data(reader, first, last, NavKind::dsi);
    return data ? std::optional(Dsi(*data)) : std::nullopt;
}

std::optional<TitlePosition> find_dvd_seek_position(Reader& reader, const CellList& cells, StreamIds stream,
                                                    int64_t time) {
    const size_t index = find_cell_by_time(cells, time);
    if (index == cells.size()) return std::nullopt;
    if (const std::optional<int64_t> position = find_vobu_by_time(reader, cells[index], stream, time))
        return TitlePosition{index, *position};
    // The stream starts later in this cell or has no stamp there, so the previous cell's last VOBU
    // is taken. The first cell has none before it and gives its own start.
    return index > 0 ? TitlePosition{index - 1, cells[index - 1].last_vobu} : TitlePosition{0, cells[0].first_byte};
}

}  // namespace container
