#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "common/host_memory.h"
#include "platform/file.h"

namespace container {

/// A file name in the width that the host gave it, kept in the host's memory.
class Path {
public:
    Path(const common::Host& host, platform::PathView name);
    // No copies, as with FileName.
    Path(Path&&) = default;
    Path& operator=(Path&&) = default;

    /// Valid as long as this object stays where it is.
    platform::PathView view() const;
    bool is_wide() const { return std::holds_alternative<common::HostString<char16_t>>(text_); }
    /// The name as a message quotes it.
    std::string printable() const;

private:
    using Text = std::variant<common::HostString<char>, common::HostString<char16_t>>;

    Text text_;
};

/// Whether a name ends in exactly one of these.
bool has_extension(platform::PathView name, std::initializer_list<std::string_view> extensions);

}  // namespace container
