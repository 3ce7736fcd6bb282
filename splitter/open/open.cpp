#include "splitter/open/open.h"

#include "container/discovery/scan.h"
#include "splitter/open/detection.h"

namespace splitter {
namespace {

using container::has_extension;

bool add_input_file(const common::Host& host, const FileAccess& access, Media& media, platform::PathView name) {
    const std::optional<int64_t> size = access.size_of(name);
    if (!size) return container::refuse_unsized_file(host, name);
    media.files.add_input_file(name, *size);
    return true;
}

}  // namespace

common::HostPtr<Media> open_input(const common::Host& host, const mpgdmux_settings& settings, const FileAccess& access,
                                  platform::PathView name) {
    if (!access.is_complete()) {
        host.error("Invalid settings parameter");
        return nullptr;
    }
    auto media = host.make<Media>(kNoMemoryMessage, host);
    if (!add_input_file(host, access, *media, name)) return nullptr;

    const bool is_external = settings.external_io != 0;
    media->is_vob = has_extension(name, {".vob", ".VOB"});
    const DetectionOptions options{.limit = container::scan_limit(settings.scan_size_mb, settings.stream_mask),
                                   .stream_mask = static_cast<uint32_t>(settings.stream_mask),
                                   .trims_padding = !is_external && !has_extension(name, {".vro", ".VRO"}),
                                   .h263_hint = has_extension(name, {".m4v", ".M4V", ".h263", ".H263", ".263"}),
                                   .h264_without_sps = is_external};
    return detect_file_type(host, access, *media, options) ? std::move(media) : nullptr;
}

}  // namespace splitter
