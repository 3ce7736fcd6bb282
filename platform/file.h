#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace platform {

/// A borrowed, zero-terminated file name: 8-bit text as the system takes it, or UTF-16.
using PathView = std::variant<const char*, const char16_t*>;

/// The present size in bytes of a file; nothing when there is no such file. Folders, pipes and devices are not files.
std::optional<int64_t> file_size(PathView path);

/// A file opened for sequential binary reading, which others may go on reading and writing.
class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }

    /// Closes what was open before. Fails at once for a folder, a pipe or a device.
    [[nodiscard]] bool open(PathView path);
    void close();

    /// The number of bytes read: 0 at the end of the file, negative on failure.
    [[nodiscard]] int64_t read(std::span<uint8_t> buffer);
    [[nodiscard]] bool seek(int64_t offset);
    /// Moves to the end and returns the offset there.
    [[nodiscard]] std::optional<int64_t> seek_to_end();

private:
    int descriptor_ = -1;
};

}  // namespace platform
