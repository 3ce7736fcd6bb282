// What the time seeks of all kinds of streams share.
#pragma once

#include "common/scoped_value.h"
#include "engine/demux/parser.h"

namespace engine {

/// Where a time seek leaves the parser, and what it tells the host.
struct Landing {
    int64_t position = 0;
    /// How many units from there on come before the one that is wanted.
    uint32_t skip_count = 0;
    int64_t target_time = 0;
    int64_t result_time = 0;
};

/// A stretch of the input that a search looks at.
struct SearchWindow {
    int64_t start = 0;
    int64_t stop = container::kNoLimit;
};

/// Reads one stream's units, without their bytes. While it lives, none of the parser's streams delivers anything.
class UnitSearch {
public:
    explicit UnitSearch(input_stream_struct& searched);
    UnitSearch(const UnitSearch&) = delete;
    UnitSearch& operator=(const UnitSearch&) = delete;
    ~UnitSearch();

    /// Must come before the first read.
    void move_to(int64_t position);
    /// DVD titles: the same, to the VOBU in which the stream, or else the video, comes up to a time. Nothing for a time
    /// past every cell.
    std::optional<int64_t> move_to_vobu(int64_t time);
    /// Nothing at the end of the data and after a failure.
    std::optional<au_struct> next_au();
    /// The same, passing over the units that have no time.
    std::optional<au_struct> next_timed_au();
    /// The next of the units that have already been parsed.
    std::optional<au_struct> next_queued_au();

    struct Reached {
        au_struct unit;
        /// Where reading began, and how many units came before this one.
        int64_t start = 0;
        uint32_t passed = 0;
    };
    /// Moves to `start`, and reads up to the first unit that begins at or after `unit_position`.
    std::optional<Reached> read_to(int64_t start, int64_t unit_position);

    /// Goes back from where the stream's extent suggests that a time lies, until `is_early_enough()`, which reads from
    /// the window's start on, says so, or the window is at the stream's start.
    SearchWindow find_window(int64_t time, const std::function<bool()>& is_early_enough);

    /// Whether what was found can be trusted, since all reading went well. If not, the parser is put back to where it
    /// was last moved, so that it neither lacks the units read since nor takes a window's end for the input's.
    bool conclude(bool is_found);

    /// Reports that the search has failed.
    std::nullopt_t refuse(const char* message) const {
        parser.host.error(message);
        return std::nullopt;
    }

    parser_struct& parser;
    const stream_struct& stream;

private:
    SearchWindow find_title_window(int64_t time, const std::function<bool()>& is_early_enough);
    void collect_au(input_stream_struct& source, const au_struct& published);

    std::vector<input_stream_struct*> unparsed_streams_;
    common::ScopedValue<parser_struct::UnitHook> hook_;
    UnitQueue units_;
    std::optional<int64_t> last_move_;
};

}  // namespace engine
