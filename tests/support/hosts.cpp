/*
 * Plays the host's side of the library's interfaces in memory, so that tests can inspect what
 * crossed them. The constructors fill tables of C callbacks with captureless functions, and these
 * find their object again through the context or state pointer set there. An output gathers bytes
 * and timing in one pending unit until a payload record completes it, while byte queues and memory
 * files serve reads from a vector and an offset. Destructors check for leaked blocks and open
 * handles, or hand the contents on as seeds.
 */
#include "tests/support/hosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "tests/support/quick_memory.h"
#include "tests/support/seeds.h"

namespace test {
namespace {

// T must be the very type whose constructor stored `this` in `state`, since the cast from void*
// checks nothing.
template <typename T>
T& owner(bufstream* stream) {
    return *static_cast<T*>(stream->state);
}

// The member pointer is a template argument because a plain C callback has no room for a choice of
// log. Messages are cut to 1023 characters.
template <std::vector<std::string> RecordingHost::*kLog>
void log_message(void* context, const char* format, ...) {
    std::array<char, 1024> text{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    (static_cast<RecordingHost*>(context)->*kLog).emplace_back(text.data());
}

// Without a data pointer, the bytes already gathered by copy_bytes stay in the unit.
void take_payload(Unit& unit, const payload_info_struct& payload) {
    unit.payload = payload;
    if (payload.data) unit.bytes.assign(payload.data, payload.data + payload.length);
}

int32_t take_record(bufstream* stream, uint64_t, uint32_t id, void* record, uint32_t) {
    auto& output = owner<Output>(stream);
    // This record belongs to the unit already stored, so it is handled before the capacity check.
    // The last unit of a full output still gets its count.
    if (id == KV_INFO_PAYLOAD_EX) {
        output.units.back().marker_count = static_cast<payload_info_ex_struct*>(record)->marker_count;
        return 0;
    }
    // An empty `capacity` equals no size, so nothing is refused by default.
    if (output.units.size() == output.capacity) return -1;
    if (id == KV_INFO_TIMING) output.arriving.timing = *static_cast<timing_info_struct*>(record);
    if (id == KV_INFO_PAYLOAD) {
        take_payload(output.arriving, *static_cast<payload_info_struct*>(record));
        // With `kept` at 2, the third unit clears the first two and is then alone in the list.
        // References to earlier units do not survive this.
        if (output.units.size() >= output.kept) output.units.clear();
        output.units.push_back(std::exchange(output.arriving, {}));
    }
    return 0;
}

int32_t handle_of(void* handle) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle));
}

// The first handle is 0 and so becomes a null pointer. Success shows in the return value, not in
// the handle.
int32_t open_with_pointer(void* context, void** handle) {
    *handle = reinterpret_cast<void*>(intptr_t{MemoryFile::open(context, "")});
    return 0;
}

}  // namespace

// file_size throws when the file is missing, so a wrong path does not pass for an empty file.
std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
    return bytes;
}

std::string data_path(const std::string& name) {
    return KV_DEMUX_TEST_DATA "/" + name;
}

uint32_t checksum(std::span<const uint8_t> bytes) {
    uint32_t crc = ~0U;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        // The product is the polynomial when the lowest bit is set and 0 otherwise, which saves a
        // branch.
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1) * 0xEDB88320;
    }
    return ~crc;
}

RecordingHost::RecordingHost() {
    callbacks.context = this;
    callbacks.allocate = [](void* context, uint64_t size) -> void* {
        auto& host = *static_cast<RecordingHost*>(context);
        // Compares the count before this call, so 0 fails the first allocation. Failed calls count
        // too, and later ones succeed again.
        if (host.allocations++ == host.failing_allocation) return nullptr;
        return *host.live.insert(quick_allocate(context, size)).first;
    };
    callbacks.release = [](void* context, void* memory) {
        EXPECT_EQ(static_cast<RecordingHost*>(context)->live.erase(memory), 1U) << "not the host's memory";
        quick_release(context, memory);
    };
    callbacks.error = log_message<&RecordingHost::errors>;
    callbacks.warning = log_message<&RecordingHost::warnings>;
    // Takes finished text rather than a format, so percent signs are kept as they are.
    callbacks.info = [](void* context, const char* text) {
        static_cast<RecordingHost*>(context)->infos.emplace_back(text);
    };
    callbacks.progress = [](void* context, int32_t percent, const char*, int32_t) {
        static_cast<RecordingHost*>(context)->progress.push_back(percent);
    };
}

// Whatever allocates from the host must be destroyed first, so declare the host before it.
RecordingHost::~RecordingHost() {
    EXPECT_EQ(live.size(), 0U) << "blocks were not given back";
}

Output::Output(Delivery how) : delivery(how) {
    stream.state = this;
    stream.chunk_size = [](bufstream* self) {
        return owner<Output>(self).delivery == Delivery::push_direct ? 0 : 65536;
    };
    stream.copy_bytes = [](bufstream* self, uint8_t* bytes, uint32_t count) {
        auto& output = owner<Output>(self);
        if (output.units.size() == output.capacity) return 0U;
        output.arriving.bytes.insert(output.arriving.bytes.end(), bytes, bytes + count);
        return count;
    };
    stream.exchange_info = take_record;
}

// Needs a handler other than take_record in `stream`, as that one would store the request itself
// as a pushed unit. The payload is asked for before its timing, and a record marked as the end of
// the stream adds no unit.
bool Output::pull() {
    payload_info_struct payload{};
    if (stream.exchange_info(&stream, 0, KV_INFO_PAYLOAD, &payload, sizeof payload) != 0 || payload.end_of_stream)
        return false;
    if (units.size() >= kept) units.clear();
    Unit& unit = units.emplace_back();
    take_payload(unit, payload);
    stream.exchange_info(&stream, 0, KV_INFO_TIMING, &unit.timing, sizeof unit.timing);
    return true;
}

std::vector<uint8_t> Output::joined() const {
    std::vector<uint8_t> bytes;
    for (const Unit& unit : units) bytes.insert(bytes.end(), unit.bytes.begin(), unit.bytes.end());
    return bytes;
}

Fifo::Fifo(Role role, int32_t chunk) : chunk_size(chunk) {
    stream.state = this;
    stream.chunk_size = [](bufstream* self) { return owner<Fifo>(self).chunk_size; };
    stream.available_bytes = [](bufstream* self) { return static_cast<uint32_t>(owner<Fifo>(self).pending()); };
    // All or nothing: asking for 10 bytes with 4 pending gives null. The pointer leads into the
    // vector, so appending bytes may invalidate it.
    stream.request_bytes = [](bufstream* self, uint32_t count) {
        auto& fifo = owner<Fifo>(self);
        return count <= fifo.pending() ? fifo.bytes.data() + fifo.read_offset : nullptr;
    };
    stream.confirm_bytes = [](bufstream* self, uint32_t count) {
        auto& fifo = owner<Fifo>(self);
        EXPECT_LE(count, fifo.pending());
        // The limit keeps read_offset within the vector, as pending() would otherwise wrap around.
        // Consumed bytes stay in place, and the destructor passes them on as well.
        fifo.read_offset += std::min<size_t>(count, fifo.pending());
        return count;
    };
    // The role decides the direction of copy_bytes: a sink appends what it is given, a source
    // hands out at most what is pending.
    if (role == Role::sink) {
        stream.copy_bytes = [](bufstream* self, uint8_t* source, uint32_t count) {
            auto& fifo = owner<Fifo>(self);
            fifo.bytes.insert(fifo.bytes.end(), source, source + count);
            return count;
        };
    } else {
        stream.copy_bytes = [](bufstream* self, uint8_t* target, uint32_t count) {
            auto& fifo = owner<Fifo>(self);
            count = static_cast<uint32_t>(std::min<size_t>(count, fifo.pending()));
            std::copy_n(fifo.bytes.data() + fifo.read_offset, count, target);
            fifo.read_offset += count;
            return count;
        };
    }
}

Fifo::~Fifo() {
    const std::string tag(bytes.data(), bytes.data() + std::min<size_t>(bytes.size(), 4));
    keep_as_seed(tag == "KVID" || tag == "VINF" || tag == "AINF" ? "index" : "media", bytes);
}

// The constructor sets no exchange_info, so a handler must be installed before this call. The
// bytes go in first so that the handler can already read them, and they remain if it reports
// failure.
int32_t Fifo::announce(std::span<const uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    payload_info_struct announcement{.length = static_cast<uint32_t>(piece.size())};
    return stream.exchange_info(&stream, 0, KV_INFO_PAYLOAD, &announcement, sizeof announcement);
}

// Has no range check and relies on read() to stay below size(). A subclass that reports a size
// beyond `bytes` must override this too.
void MemoryFile::fill(int64_t position, std::span<uint8_t> buffer) const {
    std::copy_n(bytes.data() + position, buffer.size(), buffer.data());
}

MemoryFile::~MemoryFile() {
    keep_as_seed("media", bytes);
    EXPECT_EQ(std::ranges::count_if(positions, &std::optional<int64_t>::has_value), 0) << "handles were left open";
}

int32_t MemoryFile::open(void* context, const char*) {
    auto& file = *static_cast<MemoryFile*>(context);
    // Handles are indexes that are not reused after closing, so a late use of an old one cannot
    // reach a newer opening.
    file.positions.emplace_back(0);
    return static_cast<int32_t>(file.positions.size() - 1);
}

int32_t MemoryFile::open_wide(void* context, const uint16_t*) {
    return open(context, "");
}

int32_t MemoryFile::seek(void* context, int32_t handle, int64_t position) {
    auto& file = *static_cast<MemoryFile*>(context);
    // Seeks and reads share one counter: after a seek and a read, failing_call 2 hits the next
    // call of either kind. A position past the end is accepted, and a closed handle throws.
    if (file.calls++ == file.failing_call || position < 0) return -1;
    file.positions.at(handle).value() = position;
    return 0;
}

int32_t MemoryFile::read(void* context, int32_t handle, uint8_t* buffer, uint32_t length) {
    auto& file = *static_cast<MemoryFile*>(context);
    if (file.calls++ == file.failing_call) return -1;
    int64_t& position = file.positions.at(handle).value();
    // At position 90 of 100 bytes, a request for 64 gives 10. At 120 the difference is negative
    // and is raised to 0, which reads as the end of the file.
    const int64_t count = std::clamp<int64_t>(file.size() - position, 0, std::min(length, file.longest_read));
    if (count > 0) file.fill(position, {buffer, static_cast<size_t>(count)});
    position += count;
    return static_cast<int32_t>(count);
}

void MemoryFile::close(void* context, int32_t handle) {
    auto& position = static_cast<MemoryFile*>(context)->positions.at(handle);
    EXPECT_TRUE(position) << "closed twice";
    position.reset();
}

// Forwards to the functions above, so both kinds of handle share positions and the failure
// counter. The size is taken now, and later growth of the file does not show in it.
external_io_settings MemoryFile::external_io() {
    return {
        .pfn_kv_external_open = [](void* file, const char*, void** handle) { return open_with_pointer(file, handle); },
        .pfn_kv_external_openW = [](void* file, const uint16_t*,
                                    void** handle) { return open_with_pointer(file, handle); },
        .pfn_kv_external_seek = [](void* file, void* handle,
                                   int64_t position) { return seek(file, handle_of(handle), position); },
        .pfn_kv_external_read = [](void* file, void* handle, uint8_t* buffer,
                                   uint32_t length) { return read(file, handle_of(handle), buffer, length); },
        .pfn_kv_external_close = [](void* file, void** handle) { close(file, handle_of(*handle)); },
        .file_size = size(),
        .context = this,
    };
}

}  // namespace test
