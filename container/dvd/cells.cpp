/*
 * Turns the cell entries of a title's program chains into a list of byte ranges with times, one
 * list per angle. `build_cell_list` picks the cells of the angle, completes each from its
 * navigation packs and joins their times into one line. `trim_angle_cells` may then drop silent
 * ends and lays the line out again, and `find_cell_by_time` relies on the ascending order that
 * results.
 */
#include "container/dvd/cells.h"

#include <algorithm>

#include "container/dvd/vobu.h"

namespace container {
namespace {

/// Nothing when the cell has no PCI.
std::optional<cell_struct> read_cell(const CellEntry& entry, Reader& reader) {
    cell_struct cell{.duration = entry.duration(),
                     .first_byte = entry.first_sector() * kDvdSectorSize,
                     .last_byte = (int64_t{entry.last_sector()} + 1) * kDvdSectorSize - 1};
    const std::optional<Pci> pci = read_nav_pci(reader, cell.first_byte, cell.last_byte);
    if (!pci) return std::nullopt;
    cell.last_vobu = std::clamp(entry.last_vobu_sector() * kDvdSectorSize, cell.first_byte, cell.last_byte);
    cell.start_time = pci->start_time();
    cell.has_discontinuity = entry.has_still_time() || pci->ends_sequence_early();
    // Starts where reading the PCI left the reader, so the two reads cannot change places. A cell
    // without a DSI counts as not interleaved.
    const std::optional<Dsi> dsi = read_nav_dsi(reader, reader.position(), cell.last_byte);
    cell.is_interleaved = dsi && dsi->is_interleaved();
    return cell;
}

/// The first cell keeps the times that it has on the disc, and each of the others follows the one before.
void lay_out_time_line(CellList& cells) {
    for (size_t index = 0; index < cells.size(); ++index) {
        cell_struct& cell = cells[index];
        // Taking off the old offset restores the disc's own time, so this can run again after
        // cells were dropped.
        const int64_t own_start = cell.start_time - cell.time_offset;
        cell.start_time = index == 0 ? own_start : cells[index - 1].end_time();
        cell.time_offset = cell.start_time - own_start;
    }
}

bool holds_audio(Reader& reader, const cell_struct& cell) {
    for (int64_t position = cell.first_byte; position <= cell.last_byte;) {
        const std::optional<Dsi> dsi = read_nav_dsi(reader, position, cell.last_byte);
        if (!dsi) break;
        if (dsi->has_audio()) return true;
        const uint32_t sectors = dsi->next_vobu().value_or(0);
        // A distance of 0 would read the same unit forever.
        if (sectors == 0) break;
        position = sector_start(reader.position()) + sectors * kDvdSectorSize;
    }
    return false;
}

}  // namespace

std::optional<CellList> build_cell_list(const Ifo& ifo, const Title& title, size_t angle, Reader& reader) {
    CellList cells;
    for (const ProgramChain& chain : title.chains) {
        for (size_t index = 0, angle_of_cell = 0; index < chain.cell_count(); ++index) {
            const CellEntry entry = chain.cell(index);
            if (entry.block_mode() != BlockMode::none) {
                // Counts the cells of an angle block: for angle 2, the second of three is kept.
                // Cells outside a block belong to every angle.
                angle_of_cell = entry.block_mode() == BlockMode::first ? 1 : angle_of_cell + 1;
                if (angle_of_cell != angle) continue;
            }
            const std::optional<cell_struct> cell = read_cell(entry, reader);
            if (!cell) {
                // A failed read is not blamed on the tables.
                if (!reader.failed()) ifo.refuse_tables();
                return std::nullopt;
            }
            cells.push_back(*cell);
        }
    }
    lay_out_time_line(cells);
    return cells;
}

bool trim_angle_cells(Reader& reader, std::vector<CellList>& angles) {
    // The first angle decides for all. As a reference it also shows the first trim to the second
    // check, so one cell stays.
    const CellList& first_angle = angles.front();
    if (first_angle.size() > 1 && !holds_audio(reader, first_angle.front())) {
        for (CellList& cells : angles) {
            if (cells.size() > 1) cells.erase(cells.begin());
            lay_out_time_line(cells);
        }
    }
    if (first_angle.size() > 1 && !holds_audio(reader, first_angle.back())) {
        // Dropping the last cell moves no other, so the times stand.
        for (CellList& cells : angles)
            if (cells.size() > 1) cells.pop_back();
    }
    // A failed read looks like silence above, so on false the lists may be cut wrongly.
    return !reader.failed();
}

size_t find_cell_by_time(const CellList& cells, int64_t time) {
    // With ends at 10 and 25, time 10 gives 0, 11 gives 1 and 26 gives 2.
    const auto found = std::partition_point(cells.begin(), cells.end(),
                                            [&](const cell_struct& cell) { return cell.end_time() < time; });
    return static_cast<size_t>(found - cells.begin());
}

}  // namespace container
