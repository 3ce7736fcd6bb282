#include "engine/open/open_input.h"

#include "engine/open/stream_info.h"

namespace engine {
namespace {

using enum OpenResult;

bool has_extension(platform::PathView name, std::initializer_list<std::string_view> extensions) {
    const auto ends_name = [&](std::string_view extension) {
        return std::visit(
            [&](const auto* text) {
                const std::basic_string_view whole(text);
                return whole.size() >= extension.size() &&
                       std::equal(extension.rbegin(), extension.rend(), whole.rbegin());
            },
            name);
    };
    return std::ranges::any_of(extensions, ends_name);
}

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

int64_t scan_size(const mp2dmux_settings& settings) {
    // From this value on, the mask waits for a subpicture, which may come late.
    constexpr uint32_t kMaskWithSubpicture = 5;
    const int64_t default_size = settings.stream_mask >= kMaskWithSubpicture ? 500 : 10;
    return (settings.scan_size_mb > 0 ? settings.scan_size_mb : default_size) * int64_t{common::kMiB};
}

OpenResult run_detection(const Setup& setup, Media& media, bool h263_hint) {
    container::Reader reader = setup.make_reader(media.files, container::file_buffer_size(0, false));
    if (!reader.open()) return failed;
    return detect_file_type(setup.host, media, reader,
                            {scan_size(setup.settings), setup.settings.stream_mask, h263_hint});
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
