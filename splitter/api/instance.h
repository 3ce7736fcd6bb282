#pragma once

#include <array>

#include "splitter/file_access.h"
#include "splitter/parser.h"
#include "splitter/streaming.h"

/// A splitter is closed, open or streaming. The functions that answer with a bool or a pointer report their failures.
struct mpgdmux_instance_t {
    static constexpr int kMaxParsers = 64;

    mpgdmux_instance_t(const common::Host& callbacks, const mpgdmux_settings& host_settings)
        : host(callbacks), settings(host_settings), access(host, settings) {}
    mpgdmux_instance_t(const mpgdmux_instance_t&) = delete;
    mpgdmux_instance_t& operator=(const mpgdmux_instance_t&) = delete;

    bool check_not_streaming() const { return !streaming || host.refuse("Not allowed in streaming mode"); }
    bool check_streaming() const { return streaming || host.refuse("Not allowed in non streaming mode"); }
    bool check_open() const { return media || host.refuse("A file is not open"); }
    bool check_closed() const { return !media || host.refuse("A file is already open"); }

    splitter::parser_struct* find_parser(int32_t number) const;
    splitter::stream_struct* find_stream(int32_t program, int32_t stream) const;

    /// The parser's number, or 0.
    int32_t new_parser(const mpgdmux_parser_settings& parser_settings);
    bool update_file_size(splitter::parser_struct& parser, int64_t size);
    bool sm_init(const mpgdmux_sm_init_settings& init_settings);
    /// Leaves the instance closed. Pending input is delivered first, unless this is an abort.
    void close(bool abort);

    const common::Host host;
    const mpgdmux_settings settings;
    splitter::FileAccess access;
    common::HostPtr<splitter::Media> media;
    std::array<common::HostPtr<splitter::parser_struct>, kMaxParsers> parsers;
    common::HostPtr<splitter::Streaming> streaming;
};
