#include "engine/live/growing_file.h"

#include "engine/demux/attachment.h"
#include "engine/open/detection.h"
#include "engine/open/stream_info.h"
#include "engine/open/tail_scan.h"

namespace engine {
namespace {

/// Only the end of the file is read, and that again and again.
constexpr uint32_t kTailBufferSize = 256 * common::kKiB;

/// An input that can grow has one file. Nothing on a failure, which has been reported.
std::optional<int64_t> find_size(const Setup& setup, const container::FileList& files, int64_t given) {
    if (setup.has_host_io()) {
        if (given != kFileIsComplete) return given;
        setup.host.error("A file size of -1 is not supported in external io mode");
        return std::nullopt;
    }
    const std::optional<int64_t> size = platform::file_size(files[0].name.view());
    if (!size) setup.host.error("Unable to get the size of the input file");
    return size;
}

bool hold_back_last_packet(const Setup& setup, Media& media) {
    container::Reader reader = setup.make_reader(media.files, kTailBufferSize);
    return reader.open() && trim_data_end(media, reader);
}

/// An index that was loaded, or built when the file seemed complete, cannot be continued and is built anew.
bool extend_index(Indexer& indexer) {
    if (indexer.can_continue()) return indexer.continue_index();
    indexer.free_index();
    return indexer.build_index();
}

/// The streams keep their formats and first times, and when the tail does not tell, their durations too.
bool scan_new_tail(parser_struct& parser) {
    std::vector<StreamExtent> extents;
    for (const auto& input : parser.streams) extents.push_back(input->stream.extent);
    if (scan_durations_from_end(parser)) return true;
    for (size_t at = 0; const auto& input : parser.streams) input->stream.extent = extents[at++];
    return false;
}

bool extend_durations(const Setup& setup, Media& media, Indexer& indexer) {
    const ParserPtr parser = init_parser(setup, media, {.file_buffer_size = kTailBufferSize});
    if (!parser) return false;
    for (const StreamAddress& address : media.addresses()) add_scanned_stream(*parser, address);
    if (parser->streams.empty()) return false;
    if (scan_new_tail(*parser)) {
        media.update_program_durations();
        return true;
    }
    if (parser->failed()) return false;
    // The clock has wrapped or jumped. As at Open, that calls for an index, unless the host does without exact times.
    if (setup.settings.skip_index != 0 || setup.settings.skip_tail_scan != 0) return true;
    return may_build_index(setup) && indexer.build_index();
}

}  // namespace

Growth update_file_size(Setup& setup, Media& media, Indexer& indexer, int64_t size) {
    container::FileList& files = media.files;
    if (!setup.has_host_io() && !files.growing) return Growth::none;
    const std::optional<int64_t> new_size = find_size(setup, files, size);
    if (!new_size) return Growth::failed;

    const int64_t old_size = files.total_size();
    const int64_t old_data_end = files.data_end;
    files.resize(0, *new_size);
    if (files.total_size() <= old_size && size != kFileIsComplete) {
        files.data_end = std::min(files.data_end, old_data_end);
        return Growth::none;
    }
    if (size == kFileIsComplete) {
        files.growing = false;
        setup.settings.growing_file = 0;
    }
    if (files.growing && !hold_back_last_packet(setup, media)) return Growth::failed;
    const bool is_extended = media.index_in_use ? extend_index(indexer) : extend_durations(setup, media, indexer);
    return is_extended ? Growth::taken_in : Growth::failed;
}

}  // namespace engine
