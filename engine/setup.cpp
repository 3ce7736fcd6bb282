/*
 * Takes in the host's settings and builds the reader that follows them. The adopt method keeps a
 * copy and checks the callbacks for the chosen way to the files: plain files, handle callbacks in
 * the settings, or a separate external I/O structure. Later, make_reader picks its source from
 * that stored state alone.
 */
#include "engine/setup.h"

namespace engine {
namespace {

bool check_host_io(const common::Host& host, bool can_open, bool has_the_rest) {
    if (!can_open) return host.refuse("Invalid external I/O open settings parameter");
    return has_the_rest || host.refuse("Invalid external I/O settings parameter");
}

container::HandleCallbacks handle_callbacks(const mp2dmux_settings& settings) {
    return {
        .open = settings.mp2_external_open_callback,
        .openW = settings.mp2_external_open_callbackW,
        .seek = settings.mp2_external_seek_callback,
        .read = settings.mp2_external_read_callback,
        .close = settings.mp2_external_close_callback,
        .context = settings.mp2_external_context,
        .empty_read_ends = false,
    };
}

std::unique_ptr<container::ByteSource> make_source(const Setup& setup) {
    // The structure has to be tested first, since has_host_io() is true for both kinds of
    // callbacks. The other order would pick the handle callbacks, which adopt leaves unchecked
    // when there is a structure.
    if (setup.external_io) return container::make_external_io_source(setup.host, *setup.external_io);
    if (setup.has_host_io()) return container::make_handle_source(setup.host, handle_callbacks(setup.settings));
    return container::make_file_source(setup.host);
}

}  // namespace

bool Setup::adopt(const mp2dmux_settings* given) {
    if (!given) return host.refuse("Invalid settings parameter");
    settings = *given;
    if (!has_host_io()) return true;
    if (!settings.external_io_settings_ptr) {
        const container::HandleCallbacks io = handle_callbacks(settings);
        // Either open callback is enough, but seek, read and close are all required.
        return check_host_io(host, io.open || io.openW, io.seek && io.read && io.close);
    }
    const external_io_settings& io = external_io.emplace(*settings.external_io_settings_ptr);
    settings.external_file_size = io.file_size;
    return check_host_io(host, io.pfn_kv_external_open || io.pfn_kv_external_openW,
                         io.pfn_kv_external_seek && io.pfn_kv_external_read && io.pfn_kv_external_close);
}

container::Reader Setup::make_reader(const container::FileList& files, size_t buffer_size) const {
    return {host, files, make_source(*this), buffer_size};
}

}  // namespace engine
