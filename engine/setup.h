#pragma once

#include <optional>

#include "common/host.h"
#include "container/input/reader.h"
#include "kv_demux/mp2demux.h"

namespace engine {

/// What the host gave to mp2DemuxNew.
struct Setup {
    /// Takes the settings. False when they are unusable, which has been reported.
    bool adopt(const mp2dmux_settings* given);

    bool has_host_io() const { return settings.external_io != 0; }
    /// A reader, not opened yet, that gets at the files in the way that the settings ask for.
    container::Reader make_reader(const container::FileList& files, size_t buffer_size) const;

    /// The answer to one of the `aux` questions; no when the host does not take it.
    bool ask(int32_t (*query)(void* context)) const { return query && query(host.context()) != 0; }

    common::Host host;
    mp2dmux_aux_callbacks_struct aux{};
    mp2dmux_settings settings{};
    std::optional<external_io_settings> external_io;
};

}  // namespace engine
