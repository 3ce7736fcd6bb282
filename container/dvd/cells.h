// The cells of a title, and the time line that they make.
#pragma once

#include <optional>
#include <vector>

#include "container/dvd/ifo.h"
#include "container/input/reader.h"

namespace container {

/// One cell of one angle of a title. Positions count over the title set's VOB files.
struct cell_struct {
    int64_t duration = 0;
    int64_t first_byte = 0;
    int64_t last_byte = 0;
    int64_t last_vobu = 0;
    /// On the title's time line.
    int64_t start_time = 0;
    /// Added to every time stamp that is read from the cell.
    int64_t time_offset = 0;
    /// The cell shows a still picture.
    bool has_discontinuity = false;
    /// Units of other cells lie between its own.
    bool is_interleaved = false;

    int64_t size() const { return last_byte - first_byte + 1; }
    int64_t end_time() const { return start_time + duration; }
    bool holds(int64_t position) const { return position >= first_byte && position <= last_byte; }
};

/// In the order in which they play, which need not be that of the disc. A cell can occur more than once.
using CellList = std::vector<cell_struct>;

/// The cells of an angle, from 1. Nothing when one cannot be read or is not in the files, which has been reported.
std::optional<CellList> build_cell_list(const Ifo& ifo, const Title& title, size_t angle, Reader& reader);

/// Drops the first and the last cell of every angle where they are silent, as leaders and black ends are. No list
/// loses its only cell. False when reading fails.
bool trim_angle_cells(Reader& reader, std::vector<CellList>& angles);

/// The index of the first cell that lasts until a time; the number of cells when none does.
size_t find_cell_by_time(const CellList& cells, int64_t time);

}  // namespace container
