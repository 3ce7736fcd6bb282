/*
 * Opens, reads, seeks and closes input files behind one interface, backed by the file system or by
 * one of two sets of host callbacks. A file must be open before it is read or sought, as the
 * callback sources pass on whatever handle they hold. Offsets count from the start of the open
 * file, not of the joined files. A read that yields nothing is a failure, except where the host's
 * settings let 0 bytes end the data.
 */
#include "container/input/byte_source.h"

#include "platform/file.h"

namespace container {
namespace {

using common::Host;
using common::MutableBytes;

// The name must be narrow, or std::get throws; callers test is_wide first. The pointer lasts only
// as long as the Path stays in place.
const char* narrow_name(const Path& name) {
    return std::get<const char*>(name.view());
}

// The callbacks take UTF-16 as uint16_t, which has the size of char16_t, so only the pointer type
// changes.
const uint16_t* wide_name(const Path& name) {
    return reinterpret_cast<const uint16_t*>(std::get<const char16_t*>(name.view()));
}

class FileSource final : public ByteSource {
public:
    explicit FileSource(const Host& host) : host_(host) {}

    bool open(const Path& name) override {
        return file_.open(name.view()) || host_.refuse("Unable to open file %s", name.printable().c_str());
    }

    void close_input_file() override { file_.close(); }

    int64_t read_input(MutableBytes buffer) override {
        const int64_t count = file_.read(buffer);
        // Reader asks for at least one byte and never beyond the file's listed end, so 0 bytes
        // means that the file is shorter than listed: a failure, not the end.
        return count > 0 ? count : kFailed;
    }

    bool seek_input(int64_t offset) override { return file_.seek(offset); }

    // A block of this size is still in the processor's cache when it is taken apart.
    size_t block_size() const override { return 256 * common::kKiB; }

private:
    const Host& host_;
    platform::File file_;
};

class HandleSource final : public ByteSource {
public:
    HandleSource(const Host& host, const HandleCallbacks& callbacks) : host_(host), io_(callbacks) {}
    ~HandleSource() override { close_input_file(); }

    bool open(const Path& name) override {
        // Closed before anything can fail, since handle_ has room for only one file.
        close_input_file();
        if (name.is_wide()) {
            if (!io_.openW) return host_.refuse("Invalid mp2_external_open_callbackW function pointer");
            handle_ = io_.openW(io_.context, wide_name(name));
        } else {
            if (!io_.open) return host_.refuse("Invalid mp2_external_open_callback function pointer");
            handle_ = io_.open(io_.context, narrow_name(name));
        }
        return handle_ != kClosed || host_.refuse("Unable to open input file");
    }

    void close_input_file() override {
        if (handle_ >= 0) io_.close(io_.context, handle_);
        handle_ = kClosed;
    }

    int64_t read_input(MutableBytes buffer) override {
        const int32_t answer = io_.read(io_.context, handle_, buffer.data(), static_cast<uint32_t>(buffer.size()));
        // With empty_read_ends, 0 gives kEnded. Otherwise checked_read makes 0 a failure, as it
        // does negative answers and counts above the request, such as 600 for 512 bytes.
        return answer == 0 && io_.empty_read_ends ? kEnded : checked_read(answer, buffer.size());
    }

    bool seek_input(int64_t offset) override { return io_.seek(io_.context, handle_, offset) == 0; }

private:
    static constexpr int32_t kClosed = -1;

    const Host& host_;
    HandleCallbacks io_;
    int32_t handle_ = kClosed;
};

class ExternalIoSource final : public ByteSource {
public:
    ExternalIoSource(const Host& host, const external_io_settings& callbacks) : host_(host), io_(callbacks) {}
    ~ExternalIoSource() override { close_input_file(); }

    bool open(const Path& name) override {
        close_input_file();
        if (name.is_wide()) {
            if (!io_.pfn_kv_external_openW) return host_.refuse("Invalid pfn_kv_external_openW function pointer");
            is_open_ = io_.pfn_kv_external_openW(io_.context, wide_name(name), &handle_) == 0;
        } else {
            if (!io_.pfn_kv_external_open) return host_.refuse("Invalid pfn_kv_external_open function pointer");
            is_open_ = io_.pfn_kv_external_open(io_.context, narrow_name(name), &handle_) == 0;
        }
        return is_open_;
    }

    void close_input_file() override {
        // The flag is cleared as it is tested, so the close callback runs once for each successful
        // open.
        if (std::exchange(is_open_, false)) io_.pfn_kv_external_close(io_.context, &handle_);
    }

    int64_t read_input(MutableBytes buffer) override {
        const auto length = static_cast<uint32_t>(buffer.size());
        return checked_read(io_.pfn_kv_external_read(io_.context, handle_, buffer.data(), length), length);
    }

    bool seek_input(int64_t offset) override { return io_.pfn_kv_external_seek(io_.context, handle_, offset) == 0; }

private:
    const Host& host_;
    external_io_settings io_;
    void* handle_ = nullptr;
    // Set from the result of the open callback, so that no value of handle_ has to stand for a
    // closed file.
    bool is_open_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> make_file_source(const Host& host) {
    return std::make_unique<FileSource>(host);
}

std::unique_ptr<ByteSource> make_handle_source(const Host& host, const HandleCallbacks& callbacks) {
    return std::make_unique<HandleSource>(host, callbacks);
}

std::unique_ptr<ByteSource> make_external_io_source(const Host& host, const external_io_settings& callbacks) {
    return std::make_unique<ExternalIoSource>(host, callbacks);
}

}  // namespace container
