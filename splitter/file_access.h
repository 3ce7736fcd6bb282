#pragma once

#include "container/input/reader.h"
#include "kv_demux/mpegdemux.h"

namespace splitter {

/// The one nameless input of split-read mode, which all readers of an instance take turns at.
struct SplitReadInput {
    decltype(mpgdmux_settings::split_seek_callback) seek;
    decltype(mpgdmux_settings::split_read_callback) read;
    void* context;
    /// Where the host's input stands, if that is known.
    int64_t position = common::kNoPosition;
};

/// How an instance reaches its input: through the file system, the host's I/O callbacks or the split-read callbacks.
class FileAccess {
public:
    /// The host and the settings must outlive it.
    FileAccess(const common::Host& host, const mpgdmux_settings& settings);

    bool is_split_read() const { return split_input_ != nullptr; }
    /// Whether sizes are the host's word and not the file system's.
    bool is_sized_by_host() const { return is_split_read() || settings_.external_io != 0; }
    /// Whether the callbacks that reading needs are there.
    bool is_complete() const;

    /// Nothing when there is no such file.
    std::optional<int64_t> size_of(platform::PathView name) const;
    /// A reader that is not open yet.
    container::Reader make_reader(const container::FileList& files, size_t buffer_size) const;

    /// Someone else has moved the split-read input. A context other than null replaces the present one.
    void restart_split_read(void* context);

private:
    std::unique_ptr<container::ByteSource> make_source() const;

    const common::Host& host_;
    const mpgdmux_settings& settings_;
    common::HostPtr<SplitReadInput> split_input_;
};

}  // namespace splitter
