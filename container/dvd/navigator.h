#pragma once

#include "container/dvd/cells.h"
#include "container/mpeg/nav_packet.h"
#include "container/mpeg/system_framer.h"

namespace container {

/// Leads a reader through the cells of a title, and past the interleaved units of other angles.
class Navigator {
public:
    /// Turns to the first of the cells, which must outlive the navigator. Without any, only interleaved units are
    /// followed.
    void follow(const CellList* cells);
    const CellList* cells() const { return cells_; }
    /// Where the first cell begins; nothing outside a title.
    std::optional<int64_t> title_start() const {
        return cells_ ? std::optional(cells_->front().first_byte) : std::nullopt;
    }
    /// After a seek: makes the cell that holds the position the current one; of several, the nearest to `near_cell`.
    void reset(int64_t position, size_t near_cell = 0);
    /// Takes the DSI of the pack that begins at `pack_position`.
    void note_dsi(const Dsi& dsi, int64_t pack_position);

    /// As `peek_system_packet`, after the jumps that are due. Nothing after the last cell.
    std::optional<SystemPacket> peek_packet(Reader& reader, const FileList& files, int64_t last);

    /// What is added to the time stamps of the current cell.
    int64_t time_offset() const { return cell() ? cell()->time_offset : 0; }
    /// On the title's time line; 0 outside a title.
    int64_t cell_start_time() const { return cell() ? cell()->start_time : 0; }
    /// How many bytes of the input, or of the title in the order of play, come before the reader's position.
    int64_t distance_to(int64_t position) const;

private:
    const cell_struct* cell() const {
        return cells_ && cell_index_ < cells_->size() ? &(*cells_)[cell_index_] : nullptr;
    }
    bool recall_dsi(Reader& reader);
    void leave_finished_unit(Reader& reader, int64_t last_byte);
    void leave_cell();

    const CellList* cells_ = nullptr;
    size_t cell_index_ = 0;
    /// Of the cells before the current one.
    int64_t size_before_ = 0;
    /// The reader has come into an interleaved cell by a seek.
    bool lacks_dsi_ = false;
    /// The position after the current interleaved unit, and where this angle goes on from there.
    int64_t unit_end_ = common::kNoPosition;
    int64_t next_unit_ = common::kNoPosition;
};

}  // namespace container
