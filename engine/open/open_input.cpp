#include "engine/open/open_input.h"

#include "container/discovery/scan.h"
#include "engine/open/stream_info.h"

namespace engine {
namespace {

using container::has_extension;
using enum OpenResult;

InputKind kind_of(platform::PathView name) {
    if (has_extension(name, {".vro", ".VRO"})) return InputKind::vro;
    return InputKind::plain;
}

OpenResult add_input_file(const Setup& setup, container::FileList& files, platform::PathView name) {
    constexpr int64_t kMinFileSize = 8;
    const int64_t size =
        setup.has_host_io() ? setup.settings.external_file_size : platform::file_size(name).value_or(0);
    if (!setup.has_host_io() && size < kMinFileSize) {
        if (files.growing) return too_short;
        container::refuse_unsized_file(setup.host, name);
        return failed;
    }
    files.add_input_file(name, size);
    return opened;
}

OpenResult run_detection(const Setup& setup, Media& media, bool h263_hint) {
    container::Reader reader = setup.make_reader(media.files, container::file_buffer_size(0, false));
    if (!reader.open()) return failed;
    return detect_file_type(setup.host, media, reader,
                            {container::scan_limit(setup.settings.scan_size_mb, setup.settings.stream_mask),
                             setup.settings.stream_mask, h263_hint});
}

}  // namespace

OpenResult open_input(const Setup& setup, Media& media, Indexer& indexer, platform::PathView name, bufstream* index) {
    media.kind = kind_of(name);
    media.is_vob = has_extension(name, {".vob", ".VOB"});
    media.index_in_use = setup.settings.index_in_use != 0;
    media.files.growing = setup.settings.growing_file != 0;

    OpenResult result = add_input_file(setup, media.files, name);
    if (result == opened)
        result = run_detection(setup, media, has_extension(name, {".m4v", ".M4V", ".h263", ".H263", ".263"}));
    return result == opened ? gather_stream_info(setup, media, indexer, index) : result;
}

}  // namespace engine
