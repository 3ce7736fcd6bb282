/*
 * Runs the passes that complete an opened input: the heads of the streams, then their times, then
 * an index if the times could not be had without one. One parser serves the scans and is released
 * before an index is read or built. A pass that fails ends the whole.
 */
#include "engine/open/stream_info.h"

#include "engine/index/read_index.h"
#include "engine/open/head_analysis.h"
#include "engine/open/head_scan.h"
#include "engine/open/tail_scan.h"

namespace engine {
namespace {

using enum OpenResult;

OpenResult scan_head(parser_struct& parser) {
    if (const OpenResult result = scan_stream_headers(parser); result != opened) return result;
    if (!analyze_video_streams(parser)) return failed;
    for (const auto& input : parser.streams) find_first_frame(*input);
    return !parser.media.files.growing || trim_data_end(parser.media, parser.reader) ? opened : failed;
}

/// Finds the streams' first times and durations as far as that goes without an index. False when it takes one.
bool find_times(parser_struct& parser) {
    const mp2dmux_settings& settings = parser.setup.settings;
    const Media& media = parser.media;
    bool has_first_times = true;
    // There is no short circuit here: after one stream has failed, the others still get their
    // first times.
    for (const auto& input : parser.streams) has_first_times &= find_first_pts(*input);
    if (!has_first_times || media.index_in_use || media.timing_estimated) return false;
    if (media.is_elementary() && settings.es_needs_index != 0) return false;
    return settings.skip_tail_scan != 0 || scan_durations_from_end(parser);
}

bool obtain_index(const Setup& setup, Media& media, Indexer& indexer, bufstream* stored) {
    if (stored) return read_index(setup, media, *stored);
    return (media.index_in_use || may_build_index(setup)) && indexer.build_index();
}

}  // namespace

bool may_build_index(const Setup& setup) {
    const uint8_t policy = setup.settings.index_policy;
    // Any policy other than these two leaves the answer to the host.
    return policy == KV_INDEX_POLICY_BUILD ||
           (policy != KV_INDEX_POLICY_FAIL && setup.ask(setup.aux.index_build_query));
}

OpenResult gather_stream_info(const Setup& setup, Media& media, Indexer& indexer, bufstream* index) {
    ParserPtr parser = init_parser(setup, media);
    if (!parser || !add_all_streams(*parser)) return failed;
    if (parser->streams.empty()) return opened;
    if (const OpenResult result = scan_head(*parser); result != opened) return result;

    if (setup.settings.skip_index == 0) {
        // This has to precede find_times, which then reports that an index is needed, so that the
        // saved one is read.
        media.index_in_use |= index != nullptr;
        const bool needs_index = !find_times(*parser);
        // A read error can look like missing times, so it is ruled out before an index is tried.
        if (parser->reader.failed()) return failed;
        parser.reset();
        if (needs_index && !obtain_index(setup, media, indexer, index)) return failed;
    }
    media.update_program_durations();
    return opened;
}

}  // namespace engine
