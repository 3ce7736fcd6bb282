// What a host lends to the library: callbacks, outputs, inputs and files, each remembering what it was asked.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "kv_demux/bufstream.h"
#include "kv_demux/callbacks.h"

namespace test {

std::vector<uint8_t> read_file(const std::filesystem::path& path);
/// A file in tests/data.
std::string data_path(const std::string& name);
/// CRC-32 as in zlib.
uint32_t checksum(std::span<const uint8_t> bytes);

/// The base of the objects that the library keeps pointers to.
struct Pinned {
    Pinned() = default;
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
};

/// Collects the messages, and fails the test when memory from its allocator outlives it.
struct RecordingHost : Pinned {
    RecordingHost();
    ~RecordingHost();

    demux_callbacks_struct callbacks{};
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> infos;
    std::vector<int> progress;

    size_t allocations = 0;
    /// The number of the allocation that fails, from 0.
    std::optional<size_t> failing_allocation;
    std::set<void*> live;
};

/// What an output was given for one unit.
struct Unit {
    std::vector<uint8_t> bytes;
    payload_info_struct payload{};
    timing_info_struct timing{};
    uint32_t marker_count = 0;
};

enum class Delivery { push, push_direct, pull };

struct Output : Pinned {
    explicit Output(Delivery how = Delivery::push);

    /// Fetches the next unit of a pull output into `units`. False at the end of the data and on failure.
    bool pull();
    /// The bytes of all units.
    std::vector<uint8_t> joined() const;

    bufstream stream{};
    Delivery delivery;
    std::vector<Unit> units;
    /// Bytes and records are refused once there are this many units.
    std::optional<size_t> capacity;
    /// The units are forgotten whenever there are this many.
    size_t kept = SIZE_MAX;
    /// The unit that is being pushed.
    Unit arriving;
};

/// A bufstream over a queue of bytes: a streaming input, or an index that is saved or loaded.
struct Fifo : Pinned {
    enum class Role { source, sink };

    explicit Fifo(Role role = Role::source, int32_t chunk = 1 << 20);
    ~Fifo();

    /// Appends the bytes and announces them to the library's handler, whose answer it returns.
    int32_t announce(std::span<const uint8_t> piece);
    size_t pending() const { return bytes.size() - read_offset; }

    bufstream stream{};
    int32_t chunk_size;
    std::vector<uint8_t> bytes;
    size_t read_offset = 0;
};

/// A file that the library reads through the host's callbacks, under any name.
struct MemoryFile : Pinned {
    explicit MemoryFile(std::vector<uint8_t> content = {}) : bytes(std::move(content)) {}
    virtual ~MemoryFile();

    virtual int64_t size() const { return static_cast<int64_t>(bytes.size()); }
    virtual void fill(int64_t position, std::span<uint8_t> buffer) const;

    /// The callbacks with 32-bit handles, whose context is the file.
    static int32_t open(void* context, const char* name);
    static int32_t open_wide(void* context, const uint16_t* name);
    static int32_t seek(void* context, int32_t handle, int64_t position);
    static int32_t read(void* context, int32_t handle, uint8_t* buffer, uint32_t length);
    static void close(void* context, int32_t handle);
    /// The callbacks with pointer-sized handles.
    external_io_settings external_io();

    std::vector<uint8_t> bytes;
    /// No read gives more.
    uint32_t longest_read = UINT32_MAX;
    /// The number of the read or seek that fails, from 0.
    std::optional<size_t> failing_call;
    size_t calls = 0;
    /// By handle; none once it is closed.
    std::deque<std::optional<int64_t>> positions;
};

}  // namespace test
