#include "platform/file.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include "platform/windows/win32.h"

// The C runtime ends the process when it is given a closed descriptor, so no call below passes one.

namespace platform {
namespace {

/// A handle without the right to read, which no other program's sharing mode can refuse.
HANDLE open_for_queries(PathView path) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (const auto* narrow = std::get_if<const char*>(&path))
        return CreateFileA(*narrow, 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    return CreateFileW(as_wide(std::get<const char16_t*>(path)), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
}

HANDLE handle_of(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

bool is_regular_file(HANDLE handle) {
    return GetFileType(handle) == FILE_TYPE_DISK;
}

}  // namespace

// _stat64 may answer from the directory entry, which lags behind a file that is being written.
std::optional<int64_t> file_size(PathView path) {
    const HANDLE handle = open_for_queries(path);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::unique_ptr<void, decltype(&CloseHandle)> owner(handle, CloseHandle);
    LARGE_INTEGER size;
    if (!is_regular_file(handle) || !GetFileSizeEx(handle, &size)) return std::nullopt;
    return size.QuadPart;
}

bool File::open(PathView path) {
    close();
    constexpr int kMode = _O_RDONLY | _O_BINARY | _O_SEQUENTIAL | _O_NOINHERIT;
    const auto* narrow = std::get_if<const char*>(&path);
    const errno_t error = narrow
                              ? _sopen_s(&descriptor_, *narrow, kMode, _SH_DENYNO, 0)
                              : _wsopen_s(&descriptor_, as_wide(std::get<const char16_t*>(path)), kMode, _SH_DENYNO, 0);
    if (error != 0)
        descriptor_ = -1;
    else if (!is_regular_file(handle_of(descriptor_)))
        close();
    return descriptor_ >= 0;
}

void File::close() {
    if (descriptor_ >= 0) _close(descriptor_);
    descriptor_ = -1;
}

int64_t File::read(std::span<uint8_t> buffer) {
    if (descriptor_ < 0) return -1;
    // Some C runtimes keep answering 0 once _read has met the end, even when the file has grown since.
    const auto wanted = static_cast<DWORD>(std::min<size_t>(buffer.size(), INT_MAX));
    DWORD count = 0;
    return ReadFile(handle_of(descriptor_), buffer.data(), wanted, &count, nullptr) ? int64_t{count} : -1;
}

bool File::seek(int64_t offset) {
    return descriptor_ >= 0 && offset >= 0 && _lseeki64(descriptor_, offset, SEEK_SET) == offset;
}

std::optional<int64_t> File::seek_to_end() {
    const int64_t end = descriptor_ >= 0 ? _lseeki64(descriptor_, 0, SEEK_END) : -1;
    return end >= 0 ? std::optional(end) : std::nullopt;
}

}  // namespace platform
