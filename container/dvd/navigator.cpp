#include "container/dvd/navigator.h"

#include <algorithm>

namespace container {

void Navigator::follow(const CellList* cells) {
    *this = {};
    cells_ = cells;
}

void Navigator::reset(int64_t position) {
    follow(cells_);
    if (!cells_) return;
    // Cells need not lie on the disc in the order in which they play.
    const auto reaches = [&](const cell_struct& cell) { return position <= cell.last_byte; };
    const auto holds = [&](const cell_struct& cell) { return position >= cell.first_byte && reaches(cell); };
    auto found = std::find_if(cells_->begin(), cells_->end(), holds);
    if (found == cells_->end()) found = std::find_if(cells_->begin(), cells_->end(), reaches);
    cell_index_ = static_cast<size_t>(found - cells_->begin());
}

void Navigator::note_dsi(const Dsi& dsi, int64_t pack_position) {
    next_unit_ = common::kNoPosition;
    if (!dsi.is_interleaved()) return;
    // Every VOBU of a unit knows where it ends, which a reader that came in by a seek depends on.
    if (dsi.starts_unit() || dsi.ilvu_ea() > 0)
        unit_end_ = pack_position + (int64_t{dsi.ilvu_ea()} + 1) * kDvdSectorSize;
    if (dsi.ends_unit() && dsi.nxt_ilvu_sa() > 0) next_unit_ = pack_position + dsi.nxt_ilvu_sa() * kDvdSectorSize;
}

bool Navigator::advance_input(Reader& reader, const FileList& files) {
    if (next_unit_ >= 0 && reader.position() >= unit_end_) {
        // An angle's last unit names a successor beyond any disc.
        const int64_t next_unit = std::exchange(next_unit_, common::kNoPosition);
        const int64_t last_byte = cell() ? cell()->last_byte : files.data_end;
        if (next_unit > reader.position() && next_unit <= last_byte)
            reader.skip(static_cast<size_t>(next_unit - reader.position()));
    }
    if (!cells_) return true;
    if (cell() && reader.position() > cell()->last_byte) {
        ++cell_index_;
        next_unit_ = common::kNoPosition;
        return cell() && reader.seek(cell()->first_byte);
    }
    return cell() && (reader.position() >= cell()->first_byte || reader.seek(cell()->first_byte));
}

}  // namespace container
