#include "container/dvd/navigator.h"

#include <algorithm>

#include "container/dvd/vobu.h"

namespace container {

void Navigator::follow(const CellList* cells) {
    *this = {};
    cells_ = cells;
}

void Navigator::reset(int64_t position, size_t near_cell) {
    follow(cells_);
    if (!cells_) return;
    const auto remoteness = [&](size_t index) { return std::max(index, near_cell) - std::min(index, near_cell); };
    std::optional<size_t> holder;
    for (size_t index = 0; index < cells_->size(); ++index)
        if ((*cells_)[index].holds(position) && (!holder || remoteness(index) < remoteness(*holder))) holder = index;
    while (cell() && (holder ? cell_index_ < *holder : cell()->last_byte < position)) leave_cell();
    lacks_dsi_ = holder && cell()->is_interleaved;
}

void Navigator::note_dsi(const Dsi& dsi, int64_t pack_position) {
    next_unit_ = common::kNoPosition;
    if (!dsi.is_interleaved()) return;
    // Every VOBU of a unit knows where it ends, which a reader that came in by a seek depends on.
    if (dsi.starts_unit() || dsi.ilvu_ea() > 0)
        unit_end_ = pack_position + (int64_t{dsi.ilvu_ea()} + 1) * kDvdSectorSize;
    if (dsi.ends_unit() && dsi.nxt_ilvu_sa() > 0) next_unit_ = pack_position + dsi.nxt_ilvu_sa() * kDvdSectorSize;
}

std::optional<SystemPacket> Navigator::peek_packet(Reader& reader, const FileList& files, int64_t last) {
    if (lacks_dsi_ && !recall_dsi(reader)) return std::nullopt;
    leave_finished_unit(reader, cell() ? cell()->last_byte : files.data_end);
    if (!cells_) return peek_system_packet(reader, last);
    if (cell() && reader.position() < cell()->first_byte && !reader.seek(cell()->first_byte)) return std::nullopt;
    while (const cell_struct* current = cell()) {
        std::optional<SystemPacket> packet = peek_system_packet(reader, std::min(last, current->last_byte));
        if (packet || reader.failed() || (last < current->last_byte && reader.position() > last)) return packet;
        leave_cell();
        if (cell() && !reader.seek(cell()->first_byte)) break;
    }
    return std::nullopt;
}

int64_t Navigator::distance_to(int64_t position) const {
    if (!cells_) return position;
    return size_before_ + (cell() ? std::max<int64_t>(position - cell()->first_byte, 0) : 0);
}

/// Reads the DSI of the VOBU that the reader is in, which may be the only one to say where the angle goes on.
bool Navigator::recall_dsi(Reader& reader) {
    // A VOBU lasts at most 1.2 s, at 10.08 Mbit/s.
    constexpr int64_t kMaxVobuSize = 768 * kDvdSectorSize;
    const int64_t position = reader.position();
    lacks_dsi_ = false;
    for (int64_t from = std::max(sector_start(position) - kMaxVobuSize, cell()->first_byte);
         const std::optional<Dsi> dsi = read_nav_dsi(reader, from, sector_start(position) + kDvdSectorSize - 1);
         from = sector_start(reader.position()) + kDvdSectorSize)
        note_dsi(*dsi, sector_start(reader.position()));
    return go_to(reader, position);
}

void Navigator::leave_finished_unit(Reader& reader, int64_t last_byte) {
    if (next_unit_ < 0 || reader.position() < unit_end_) return;
    // An angle's last unit names a successor beyond any disc.
    const int64_t next_unit = std::exchange(next_unit_, common::kNoPosition);
    if (next_unit > reader.position() && next_unit <= last_byte)
        reader.skip_bytes(static_cast<size_t>(next_unit - reader.position()));
}

void Navigator::leave_cell() {
    size_before_ += (*cells_)[cell_index_++].size();
    next_unit_ = common::kNoPosition;
}

}  // namespace container
