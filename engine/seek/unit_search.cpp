#include "engine/seek/unit_search.h"

#include "container/dvd/vobu.h"
#include "engine/demux/delivery.h"

namespace engine {
namespace {

/// Aims a little early, since a unit is multiplexed ahead of its time, and decoding starts ahead of the unit.
int64_t estimate_position(const StreamExtent& extent, int64_t time) {
    constexpr int64_t kLead = common::kTicksPerSecond * 13 / 10;
    const int64_t elapsed = time - extent.first_pts - kLead;
    const int64_t size = extent.last_position - extent.first_position;
    if (elapsed <= 0 || extent.duration <= 0 || size <= 0) return extent.first_position;
    const double share = std::min(static_cast<double>(elapsed) / static_cast<double>(extent.duration), 1.0);
    return extent.first_position + common::truncated(share * static_cast<double>(size));
}

}  // namespace

UnitSearch::UnitSearch(input_stream_struct& searched)
    : parser(searched.parser),
      stream(searched.stream),
      hook_(parser.on_unit, [this](input_stream_struct& source, const au_struct& unit) { collect_au(source, unit); }) {
    for (const auto& input : parser.streams)
        if (input->unparsed) unparsed_streams_.push_back(input.get());
    // What the streams hold stays untouched: a search that reads begins and ends with a move, which drops it.
    for (input_stream_struct* input : unparsed_streams_) input->unparsed = false;
}

UnitSearch::~UnitSearch() {
    for (input_stream_struct* input : unparsed_streams_) input->unparsed = true;
}

void UnitSearch::collect_au(input_stream_struct& source, const au_struct& published) {
    source.release(published);
    if (&source.stream != &stream || published.lead_bytes > 0) return;
    au_struct unit = published;
    estimate_es_pts(source, unit);
    units_.push_back(unit);
}

void UnitSearch::move_to(int64_t position) {
    units_.clear();
    if (last_move_ && parser.failed()) return;
    last_move_ = position;
    parser.seek_position(position);
}

std::optional<int64_t> UnitSearch::move_to_vobu(int64_t time) {
    const container::CellList& cells = *parser.navigator.cells();
    const container::StreamIds ids = stream.is_audio() ? container::StreamIds{stream.stream_id, stream.substream_id}
                                                       : container::StreamIds{container::kFirstVideoId};
    // This move makes the parser forget what it has read and an earlier failure, as the one below must not.
    move_to(cells.front().first_byte);
    const std::optional<container::TitlePosition> found =
        parser.failing_on_exception([&] { return find_dvd_seek_position(parser.reader, cells, ids, time); });
    if (parser.reader.failed()) parser.fail();
    if (!found) return std::nullopt;
    parser.near_cell = found->cell_index;
    move_to(found->position);
    return found->position;
}

std::optional<au_struct> UnitSearch::next_au() {
    parser.run_until([&] { return !units_.empty(); });
    return next_queued_au();
}

std::optional<au_struct> UnitSearch::next_timed_au() {
    std::optional<au_struct> unit = next_au();
    while (unit && !common::is_time(unit->pts)) unit = next_au();
    return unit;
}

std::optional<au_struct> UnitSearch::next_queued_au() {
    return units_.empty() ? std::nullopt : std::optional(units_.take_front());
}

std::optional<UnitSearch::Reached> UnitSearch::read_to(int64_t start, int64_t unit_position) {
    move_to(start);
    // In a DVD title, the way there may begin in a cell that lies further on.
    int64_t previous = parser.navigator.cells() ? start : kNoPosition;
    for (uint32_t passed = 0; const std::optional<au_struct> unit = next_au(); ++passed) {
        if (unit->file_pos == unit_position || (previous <= unit_position && unit->file_pos > unit_position))
            return Reached{*unit, start, passed};
        previous = unit->file_pos;
    }
    return std::nullopt;
}

SearchWindow UnitSearch::find_window(int64_t time, const std::function<bool()>& is_early_enough) {
    if (parser.navigator.cells()) return find_title_window(time, is_early_enough);
    // Room for the few frames that it takes to find an audio stream's first.
    constexpr size_t kMinStep = 64 * common::kKiB;
    // For the headers of a unit that begins just before the window that was tried last.
    constexpr int64_t kOverlap = 2048;
    const auto step = static_cast<int64_t>(std::max(parser.reader.buffer_size() / 4, kMinStep));
    const int64_t first_position = stream.extent.first_position;

    // An extent that a stored index has left behind may lie anywhere.
    SearchWindow window{std::min(estimate_position(stream.extent, time), parser.media.files.data_end)};
    while (window.start > first_position) {
        const common::ScopedValue stop(parser.stop_position, window.stop);
        move_to(window.start);
        if (is_early_enough() || parser.failed()) break;
        window = {std::max(window.start - step, first_position), window.start + kOverlap};
    }
    return window;
}

/// Goes back by time, since the positions of a title need not be in order.
SearchWindow UnitSearch::find_title_window(int64_t time, const std::function<bool()>& is_early_enough) {
    const container::CellList& cells = *parser.navigator.cells();
    time = std::min(time, cells.back().end_time());
    for (int64_t step = common::kTicksPerSecond / 2;; time -= step, step *= 2) {
        const SearchWindow window{move_to_vobu(time).value_or(cells.front().first_byte)};
        if (time < cells.front().start_time || is_early_enough() || parser.failed()) return window;
    }
}

bool UnitSearch::conclude(bool is_found) {
    if (!last_move_) return is_found;
    if (parser.failed()) return false;
    if (!is_found) parser.seek_position(*last_move_);
    return is_found;
}

}  // namespace engine
