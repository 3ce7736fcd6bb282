/*
 * Runs the mp2Demux API for tests and turns unexpected results into test failures. Calls that need
 * an instance get it from `instance()`, which makes it on first use. `read()` goes through the
 * whole order: make a parser, add a stream, pull or push, free the parser, hand over the units.
 */
#include "tests/support/demuxer.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

namespace test {

mp2dmux_instance_t* Demuxer::instance() {
    if (!made) made = mp2DemuxNew(&host.callbacks, &aux, &settings);
    return made;
}

int32_t Demuxer::open(const std::string& path, bufstream* index) {
    return mp2DemuxOpen(instance(), index, path.c_str());
}

int32_t Demuxer::open(MemoryFile& file, const char* name, bufstream* index) {
    // `io` lives only until this returns, so its address is taken out of `settings` after opening.
    // It is put in before `open()`, which may be the call that makes the instance from those
    // settings.
    const external_io_settings io = file.external_io();
    settings.external_io = 1;
    settings.external_io_settings_ptr = &io;
    const int32_t result = open(name, index);
    settings.external_io_settings_ptr = nullptr;
    return result;
}

mp2dmux_file_info_struct Demuxer::file_info() {
    mp2dmux_file_info_struct info{};
    EXPECT_EQ(mp2DemuxGetFileInfo(instance(), &info), 0);
    return info;
}

mp2dmux_program_info_struct Demuxer::program_info(int32_t program) {
    mp2dmux_program_info_struct info{};
    EXPECT_EQ(mp2DemuxGetProgramInfo(instance(), &info, program), 0);
    return info;
}

mp2dmux_stream_format_struct Demuxer::format(int32_t stream, int32_t program) {
    mp2dmux_stream_format_struct found{};
    EXPECT_EQ(mp2DemuxGetStreamFormat(instance(), &found, program, stream), 0);
    return found;
}

int32_t Demuxer::new_parser(const mp2dmux_parser_settings& parser_settings) {
    const int32_t parser = mp2DemuxNewParser(instance(), &parser_settings);
    EXPECT_GT(parser, 0);
    return parser;
}

// `stream` is a copy, so the caller's settings keep their own `output` and `pull`.
int32_t Demuxer::add(int32_t parser, Output& output, mp2dmux_stream_settings stream) {
    stream.output = &output.stream;
    stream.pull = output.delivery == Delivery::pull;
    return mp2DemuxAddStream(instance(), parser, &stream);
}

int32_t Demuxer::push_all(int32_t parser) {
    for (;;)
        if (const int32_t result = mp2DemuxPush(instance(), parser); result <= 0) return result;
}

std::vector<Unit> Demuxer::read(const mp2dmux_stream_settings& stream, const mp2dmux_parser_settings& parser_settings,
                                Delivery delivery) {
    Output output(delivery);
    const int32_t parser = new_parser(parser_settings);
    const int32_t added = add(parser, output, stream);
    EXPECT_EQ(added, 0);
    // Pulling stops when `pull()` gives false, and is skipped if the stream was not added.
    while (added == 0 && delivery == Delivery::pull && output.pull()) {
    }
    EXPECT_EQ(push_all(parser), 0);
    // The stream was added with the address of `output.stream`, so the parser goes before `output`
    // does.
    mp2DemuxFreeParser(instance(), parser);
    return std::move(output.units);
}

std::string listing(const std::vector<Unit>& units) {
    std::ostringstream text;
    for (const Unit& unit : units) {
        // `std::hex` stays set on the stream, so each line has to return to decimal.
        text << std::dec << std::setw(6) << unit.bytes.size() << std::setw(11) << int64_t{unit.payload.pts} << std::hex
             << std::setw(7) << uint32_t{unit.payload.flags} << std::setw(9) << checksum(unit.bytes) << '\n';
    }
    return text.str();
}

}  // namespace test
