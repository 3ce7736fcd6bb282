/*
 * Picks the way to open an input by the extension of its name. An IFO file goes to open_ifo, a
 * play list is expanded into its files, and any other name becomes a single file. The last two
 * then have their type detected from media.files, which must be filled by then. A play list gets
 * its time map last, because that needs the streams that detection found.
 */
#include "splitter/open/open.h"

#include "container/discovery/scan.h"
#include "container/playlist/mzl_list.h"
#include "splitter/open/detection.h"
#include "splitter/open/dvd_title.h"
#include "splitter/open/play_list.h"

namespace splitter {
namespace {

using container::has_extension;

DetectionOptions detection_options(const mpgdmux_settings& settings, platform::PathView name) {
    const bool is_external = settings.external_io != 0;
    // The mask is reinterpreted as unsigned, so -1 turns into 0xFFFFFFFF and selects every bit.
    return {.limit = container::scan_limit(settings.scan_size_mb, settings.stream_mask),
            .stream_mask = static_cast<uint32_t>(settings.stream_mask),
            .trims_padding = !is_external && !has_extension(name, {".vro", ".VRO", ".mzl", ".MZL"}),
            .h263_hint = has_extension(name, {".m4v", ".M4V", ".h263", ".H263", ".263"}),
            .h264_without_sps = is_external};
}

bool fill_media(const common::Host& host, const mpgdmux_settings& settings, const FileAccess& access, Media& media,
                platform::PathView name) {
    if (has_extension(name, {".ifo", ".IFO"})) return open_ifo(host, settings, access, media, name);

    const container::FileSizer size_of = [&](platform::PathView file) { return access.size_of(file); };
    const auto detect = [&] { return detect_file_type(host, access, media, detection_options(settings, name)); };
    // Set before detection, because the scan of a program stream takes it as a hint and may
    // replace it.
    media.is_vob = has_extension(name, {".vob", ".VOB"});
    if (!has_extension(name, {".mzl", ".MZL"}))
        return container::add_sized_file(host, size_of, name, media.files) && detect();

    if (!container::open_mzl(host, name, size_of, media.files) || !detect()) return false;
    // The time map is made from the time stamps of pieces, and the elementary loop sets none.
    if (media.system_type == common::SystemType::elementary)
        return host.refuse("Invalid MZL files, must not be elementary streams");
    return build_mzl_time_map(host, access, media);
}

}  // namespace

common::HostPtr<Media> open_input(const common::Host& host, const mpgdmux_settings& settings, const FileAccess& access,
                                  platform::PathView name) {
    if (!access.is_complete()) {
        host.error("Invalid settings parameter");
        return nullptr;
    }
    auto media = host.make<Media>(kNoMemoryMessage, host);
    return fill_media(host, settings, access, *media, name) ? std::move(media) : nullptr;
}

}  // namespace splitter
