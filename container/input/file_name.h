// The names of the files that an IFO file or a play list stands for.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "common/host.h"
#include "platform/file.h"

namespace container {

/// In characters, without the terminator.
constexpr size_t kMaxNameLength = 32767;

/// A file name, or a part of one, in either width.
class FileName {
public:
    explicit FileName(platform::PathView name);
    // No copies: libstdc++ 12 destroys a string that it never built when the copy of a variant runs out of memory.
    FileName(FileName&&) = default;
    FileName& operator=(FileName&&) = default;

    /// Up to and including the last separator; empty when there is none.
    FileName folder() const;
    /// What follows the folder, in UTF-8 when the name is wide.
    std::string leaf() const;
    /// An empty name of the same width.
    FileName cleared() const;
    /// This name with another behind it, which is converted to this one's width. Nothing when that is too long, which
    /// has been reported.
    std::optional<FileName> joined(const common::Host& host, platform::PathView tail) const;

    /// Valid as long as this object stays where it is.
    platform::PathView view() const;

private:
    using Text = std::variant<std::string, std::u16string>;

    explicit FileName(Text text) : text_(std::move(text)) {}

    Text text_;
};

/// The length of a name's folder: up to and including its last separator of either kind.
template <typename Char>
size_t folder_length(const std::basic_string<Char>& name) {
    constexpr Char kSeparators[] = {'\\', '/', 0};
    const size_t last = name.find_last_of(kSeparators);
    return last == name.npos ? 0 : last + 1;
}

}  // namespace container
