// Where a reader's bytes come from: the file system, or one of the host's sets of I/O callbacks.
#pragma once

#include <memory>

#include "common/bytes.h"
#include "common/host.h"
#include "container/input/path.h"

namespace container {

/// Has one file open at a time, and closes it when destroyed.
class ByteSource {
public:
    /// The results of `read_input` other than a count.
    static constexpr int64_t kEnded = 0;
    static constexpr int64_t kFailed = -1;

    virtual ~ByteSource() = default;

    /// Closes what was open and stands at the start of the named file. A failure has been reported.
    virtual bool open(const Path& name) = 0;
    /// Does nothing when no file is open.
    virtual void close_input_file() = 0;
    /// Reads at least one of the bytes that the file is said to have.
    virtual int64_t read_input(common::MutableBytes buffer) = 0;
    virtual bool seek_input(int64_t offset) = 0;
    /// How much is best read at once, where the reader's buffer has room for it.
    virtual size_t block_size() const { return INT32_MAX; }
};

/// The I/O callbacks that both families' settings hold, which know a file by a 32-bit handle.
struct HandleCallbacks {
    int32_t (*open)(void* context, const char* name);
    int32_t (*openW)(void* context, const uint16_t* name);
    int32_t (*seek)(void* context, int32_t handle, int64_t position);
    int32_t (*read)(void* context, int32_t handle, uint8_t* buffer, uint32_t length);
    void (*close)(void* context, int32_t handle);
    void* context;
    /// A read of 0 bytes ends the data; otherwise it is a failure.
    bool empty_read_ends;
};

std::unique_ptr<ByteSource> make_file_source(const common::Host& host);
std::unique_ptr<ByteSource> make_handle_source(const common::Host& host, const HandleCallbacks& callbacks);
std::unique_ptr<ByteSource> make_external_io_source(const common::Host& host, const external_io_settings& callbacks);

/// What a host's read callback answered, as a result of ByteSource::read_input.
constexpr int64_t checked_read(int32_t answer, size_t requested) {
    return answer > 0 && static_cast<size_t>(answer) <= requested ? answer : ByteSource::kFailed;
}

}  // namespace container
