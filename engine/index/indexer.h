#pragma once

#include "engine/demux/parser.h"

namespace engine {

/// Builds the index of an input by reading all of it, and extends it while the input grows.
class Indexer {
public:
    Indexer(const Setup& setup, Media& media) : setup_(setup), media_(media) {}

    /// False after a failure, or when the host has aborted. Then there is no index.
    bool build_index();
    /// Whether the index was built from a file that is still growing.
    bool can_continue() const { return parser_ != nullptr; }
    /// Adds what a growing file has gained. Fails as `build_index` does.
    bool continue_index();
    void free_index();

private:
    bool attach_streams(const std::vector<StreamAddress>& streams);
    bool read_on();
    void finalize_index();
    /// Runs a step that leaves no index behind when it fails or throws.
    template <typename Work>
    bool all_or_nothing(Work&& work);

    const Setup& setup_;
    Media& media_;
    ParserPtr parser_;
    /// Of each program, while the index is built or extended.
    std::vector<ProgramTimeLine> time_lines_;
};

/// The whole of mp2DemuxGetIndexEntry, for a stream that exists.
bool get_index_entry(const common::Host& host, const stream_struct& stream, index_entry_struct& copy, uint32_t number);

}  // namespace engine
