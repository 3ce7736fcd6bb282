/*
 * Fills a media from a named input, choosing the way by the extension alone. An IFO goes through
 * the DVD title functions and returns early. An MZL list is expanded into its files, detected and
 * given a time map, while everything else, VRO included, is opened as one file. Detection reads
 * the files that the media lists, so the list has to be filled first. Lists and single files then
 * meet again in gather_stream_info, which runs only after both steps have succeeded.
 */
#include "engine/open/open_input.h"

#include "container/discovery/scan.h"
#include "container/playlist/mzl_list.h"
#include "engine/open/dvd_titles.h"
#include "engine/open/play_list.h"
#include "engine/open/stream_info.h"
#include "engine/open/title_info.h"

namespace engine {
namespace {

using container::has_extension;
using enum OpenResult;

InputKind kind_of(platform::PathView name) {
    if (has_extension(name, {".ifo", ".IFO"})) return InputKind::ifo;
    if (has_extension(name, {".mzl", ".MZL"})) return InputKind::mzl;
    if (has_extension(name, {".vro", ".VRO"})) return InputKind::vro;
    return InputKind::plain;
}

// The sizer keeps a reference to the setup and must not outlive it.
container::FileSizer file_sizer(const Setup& setup) {
    return [&setup](platform::PathView name) -> std::optional<int64_t> {
        constexpr int64_t kMinFileSize = 8;
        // With host I/O the stated size is taken as it is, without the minimum below.
        if (setup.has_host_io()) return int64_t{setup.settings.external_file_size};
        const std::optional<int64_t> size = platform::file_size(name);
        // An empty optional compares less than any number, so a file without a size is turned down
        // like one of 7 bytes; 8 bytes pass.
        return size >= kMinFileSize ? size : std::nullopt;
    };
}

OpenResult run_detection(const Setup& setup, Media& media, bool h263_hint) {
    container::Reader reader = setup.make_reader(media.files, container::file_buffer_size(0, false));
    if (!reader.open()) return failed;
    return detect_file_type(setup.host, media, reader,
                            {container::scan_limit(setup.settings.scan_size_mb, setup.settings.stream_mask),
                             setup.settings.stream_mask, h263_hint});
}

OpenResult open_file(const Setup& setup, Media& media, platform::PathView name) {
    const container::FileSizer size_of = file_sizer(setup);
    // Set ahead of detection, because the packet scan takes this flag as an input.
    media.is_vob = has_extension(name, {".vob", ".VOB"});
    media.files.growing = setup.settings.growing_file != 0;
    // A growing file that is still missing or tiny is reported as too_short; checked any later, it
    // would end as a plain failure.
    if (media.files.growing && !size_of(name)) return too_short;
    if (!container::add_sized_file(setup.host, size_of, name, media.files)) return failed;
    return run_detection(setup, media, has_extension(name, {".m4v", ".M4V", ".h263", ".H263", ".263"}));
}

bool open_play_list(const Setup& setup, Media& media, platform::PathView name) {
    if (!container::open_mzl(setup.host, name, file_sizer(setup), media.files)) return false;
    // Every result but opened becomes false here, so a list that is too short ends as failed.
    if (run_detection(setup, media, false) != opened) return false;
    if (media.is_elementary()) return setup.host.refuse("Invalid MZL files, must not be elementary streams");
    return build_mzl_time_map(setup, media);
}

}  // namespace

OpenResult open_input(const Setup& setup, Media& media, Indexer& indexer, platform::PathView name, bufstream* index) {
    media.kind = kind_of(name);
    // Opening a DVD neither reads nor builds an index, so its seeks must not count on one.
    media.index_in_use = setup.settings.index_in_use != 0 && media.kind != InputKind::ifo;
    if (media.kind == InputKind::ifo)
        return open_ifo(setup, media, name, file_sizer(setup)) && gather_ifo_stream_info(setup, media) ? opened
                                                                                                       : failed;

    OpenResult result = failed;
    if (media.kind != InputKind::mzl) {
        result = open_file(setup, media, name);
    } else if (open_play_list(setup, media, name)) {
        result = opened;
    }
    return result == opened ? gather_stream_info(setup, media, indexer, index) : result;
}

}  // namespace engine
