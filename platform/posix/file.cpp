/*
 * Implements file access on POSIX descriptors, for regular files only. Opening stores a descriptor
 * that reading and seeking then use, and -1 stands for a closed file. System errors come back as a
 * negative count, false or nothing.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text.h"

namespace platform {
namespace {

// Sizes and offsets pass between the two types unchecked, so a 32-bit off_t must not compile.
static_assert(sizeof(off_t) == sizeof(int64_t));

std::string native_name(PathView path) {
    if (const auto* narrow = std::get_if<const char*>(&path)) return *narrow;
    return utf16_to_code_page(std::get<const char16_t*>(path));
}

// Repeats a call that a signal interrupted before it did anything; other errors go back to the
// caller.
template <typename Call>
auto retry_if_interrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

}  // namespace

std::optional<int64_t> file_size(PathView path) {
    struct stat status {};
    if (::stat(native_name(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return status.st_size;
}

bool File::open(PathView path) {
    close();
    const std::string name = native_name(path);
    // Without O_NONBLOCK, opening a FIFO waits for a writer. It makes no difference to a regular file.
    descriptor_ =
        retry_if_interrupted([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    struct stat status {};
    // The type is checked on the descriptor, not the name, so it belongs to the file that was
    // really opened. The order keeps fstat from being given -1.
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        close();
        return false;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(descriptor_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return true;
}

void File::close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    // Makes a second close harmless, which open and the destructor rely on.
    descriptor_ = -1;
}

int64_t File::read(std::span<uint8_t> buffer) {
    return retry_if_interrupted([&] { return ::read(descriptor_, buffer.data(), buffer.size()); });
}

bool File::seek(int64_t offset) {
    return ::lseek(descriptor_, offset, SEEK_SET) >= 0;
}

std::optional<int64_t> File::seek_to_end() {
    const int64_t end = ::lseek(descriptor_, 0, SEEK_END);
    return end >= 0 ? std::optional(end) : std::nullopt;
}

}  // namespace platform
