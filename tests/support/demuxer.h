#pragma once

#include "kv_demux/mp2demux.h"
#include "tests/support/hosts.h"

namespace test {

/// An instance of the mp2Demux family with its host. What is not meant to fail fails the test when it does.
struct Demuxer : Pinned {
    /// The instance is made when it is first needed, so that `settings` and `aux` can be filled in before.
    mp2dmux_instance_t* instance();
    ~Demuxer() { mp2DemuxFree(made); }

    /// These give the result of mp2DemuxOpen. The file must outlive the demuxer.
    int32_t open(const std::string& path, bufstream* index = nullptr);
    int32_t open(MemoryFile& file, const char* name = "input", bufstream* index = nullptr);

    mp2dmux_file_info_struct file_info();
    mp2dmux_program_info_struct program_info(int32_t program = 0);
    mp2dmux_stream_format_struct format(int32_t stream, int32_t program = 0);

    int32_t new_parser(const mp2dmux_parser_settings& parser_settings = {});
    /// Gives the result of mp2DemuxAddStream. The output's kind of delivery decides `pull`.
    int32_t add(int32_t parser, Output& output, mp2dmux_stream_settings stream = {});
    /// Pushes until the result is not positive, and gives that.
    int32_t push_all(int32_t parser);
    /// All the units of one stream, from a parser of its own.
    std::vector<Unit> read(const mp2dmux_stream_settings& stream, const mp2dmux_parser_settings& parser_settings = {},
                           Delivery delivery = Delivery::push);

    RecordingHost host;
    mp2dmux_aux_callbacks_struct aux{};
    mp2dmux_settings settings{};
    mp2dmux_instance_t* made = nullptr;
};

/// A line for each unit: its size, time, flags and checksum.
std::string listing(const std::vector<Unit>& units);

}  // namespace test
