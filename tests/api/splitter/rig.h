// A splitter over bytes in memory, and outputs that remember what they were given.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "kv_demux/mpegdemux.h"
#include "tests/support/hex.h"
#include "tests/support/hosts.h"
#include "tests/support/ts_writer.h"

namespace test::splitter {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint16_t kVideoPid = 0x100;
constexpr uint16_t kAudioPid = 0x101;

/// Bytes that differ from place to place, and hold no start code and no sync word.
inline Data pattern(size_t size, size_t seed = 0) {
    Data data(size);
    for (size_t at = 0; at < size; ++at) data[at] = static_cast<uint8_t>(0x80 + (at + seed) % 101);
    return data;
}

inline Data slice(const Data& data, size_t from, size_t to = SIZE_MAX) {
    return {data.data() + from, data.data() + std::min(to, data.size())};
}

/// A transport stream that has begun with its tables, and with enough packets to be recognised.
inline TsWriter transport(const std::vector<PmtEntry>& entries, size_t packet_size = 188,
                          const Data& descriptors = {}) {
    return TsWriter(packet_size).program(entries, descriptors).null_packets(4);
}

/// The splitter's output: a `chunk_size` of 0 asks for pull, and a piece's times come after its description.
struct Sink : Output {
    explicit Sink(int32_t chunk = 65536) : chunk_size(chunk) {
        stream.chunk_size = [](bufstream* self) { return of(self).chunk_size; };
        stream.exchange_info = [](bufstream* self, uint64_t, uint32_t id, void* record, uint32_t) {
            Sink& sink = of(self);
            if (id == KV_INFO_PAYLOAD) {
                sink.arriving.payload = *static_cast<payload_info_struct*>(record);
                sink.units.push_back(std::exchange(sink.arriving, {}));
            } else {
                sink.units.back().timing = *static_cast<timing_info_struct*>(record);
            }
            return sink.answer;
        };
    }

    static Sink& of(bufstream* self) { return static_cast<Sink&>(*static_cast<Output*>(self->state)); }

    /// The time stamps of the pieces that have one, at 90 kHz.
    std::vector<int64_t> times() const {
        std::vector<int64_t> found;
        for (const Unit& unit : units)
            if (unit.payload.pts >= 0) found.push_back(unit.payload.pts / 300);
        return found;
    }

    std::vector<size_t> sizes() const {
        std::vector<size_t> found;
        for (const Unit& unit : units) found.push_back(unit.bytes.size());
        return found;
    }

    int32_t chunk_size;
    int32_t answer = 0;
};

/// Reads its file through the host's I/O callbacks, unless the settings are changed before `create`.
struct Rig : Pinned {
    explicit Rig(Data data = {})
        : file(std::move(data)),
          settings{.external_io = 1,
                   .external_open_callback = MemoryFile::open,
                   .external_open_callbackW = MemoryFile::open_wide,
                   .external_seek_callback = MemoryFile::seek,
                   .external_read_callback = MemoryFile::read,
                   .external_close_callback = MemoryFile::close,
                   .external_context = &file,
                   .external_file_size = file.size()} {}
    ~Rig() { mpegDemuxFree(instance); }

    mpgdmux_instance_t* create() {
        return instance ? instance : instance = mpegDemuxNew(&host.callbacks, nullptr, &settings);
    }
    bool open(const std::string& name = "input") { return mpegDemuxOpen(create(), nullptr, name.c_str()) == 0; }

    int32_t new_parser(const mpgdmux_parser_settings& parser_settings = {.buffer_size = 1000}) const {
        return mpegDemuxNewParser(instance, &parser_settings);
    }

    bool add(int32_t parser, int32_t stream, Sink& sink, int32_t program = 0) const {
        const mpgdmux_stream_settings choice{program, stream, &sink.stream};
        return mpegDemuxAddStream(instance, parser, &choice) == 0;
    }

    /// The result of the last call.
    int32_t push_all(int32_t parser = 1) const {
        int32_t result = 1;
        while (result > 0) result = mpegDemuxPush(instance, parser);
        return result;
    }

    /// Opens the file, and gives parser 1 its first streams.
    Rig& attach(std::initializer_list<Sink*> sinks) {
        EXPECT_TRUE(open());
        EXPECT_EQ(new_parser(), 1);
        for (int32_t stream = 0; Sink * sink : sinks) EXPECT_TRUE(add(1, stream++, *sink));
        return *this;
    }

    mpgdmux_file_info_struct file_info() const {
        mpgdmux_file_info_struct info{};
        EXPECT_EQ(mpegDemuxGetFileInfo(instance, &info), 0);
        return info;
    }

    /// The messages since the last time.
    std::string said() {
        std::string text;
        for (const std::string& error : std::exchange(host.errors, {})) text += (text.empty() ? "" : " / ") + error;
        return text;
    }

    RecordingHost host;
    MemoryFile file;
    mpgdmux_settings settings;
    mpgdmux_instance_t* instance = nullptr;
};

}  // namespace test::splitter
