#pragma once

#include <vector>

#include "container/dvd/nav_packet.h"
#include "container/input/reader.h"

namespace container {

/// One cell of one angle of a title. Positions count over the title set's VOB files.
struct cell_struct {
    int64_t duration = 0;
    int64_t first_byte = 0;
    int64_t last_byte = 0;
    /// On the title's time line.
    int64_t start_time = 0;
    /// Added to every time stamp that is read from the cell.
    int64_t time_offset = 0;
};

using CellList = std::vector<cell_struct>;

/// Leads a reader through the cells of a title, and past the interleaved units of other angles.
class Navigator {
public:
    /// The cells must outlive the navigator. Without any, only interleaved units are followed.
    void follow(const CellList* cells);
    /// After a seek: makes the cell that holds the position the current one.
    void reset(int64_t position);
    /// Takes the DSI of the pack that begins at `pack_position`.
    void note_dsi(const Dsi& dsi, int64_t pack_position);

    /// Between packets: makes the jump that is due, if any. False after the last cell, or when the reader failed.
    bool advance_input(Reader& reader, const FileList& files);

    /// What is added to the time stamps of the current cell.
    int64_t time_offset() const { return cell() ? cell()->time_offset : 0; }

private:
    const cell_struct* cell() const {
        return cells_ && cell_index_ < cells_->size() ? &(*cells_)[cell_index_] : nullptr;
    }

    const CellList* cells_ = nullptr;
    size_t cell_index_ = 0;
    /// The position after the current interleaved unit, and where this angle goes on from there.
    int64_t unit_end_ = common::kNoPosition;
    int64_t next_unit_ = common::kNoPosition;
};

}  // namespace container
