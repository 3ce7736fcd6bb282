/*
 * Keeps a file name in host memory without changing its width, and prints it or tests its ending
 * in either width.
 */
#include "container/input/path.h"

#include <algorithm>

#include "platform/text.h"

namespace container {

Path::Path(const common::Host& host, platform::PathView name)
    : text_(std::visit(
          [&]<typename Char>(const Char* text) -> Text {
              return common::HostString<Char>(text, {host, "Unable to allocate memory for file name"});
          },
          name)) {}

platform::PathView Path::view() const {
    return std::visit([](const auto& text) -> platform::PathView { return text.c_str(); }, text_);
}

std::string Path::printable() const {
    // Only a wide name is converted; a narrow one keeps its bytes.
    if (is_wide()) return platform::utf16_to_utf8(std::get<const char16_t*>(view()));
    return std::get<const char*>(view());
}

bool has_extension(platform::PathView name, std::initializer_list<std::string_view> extensions) {
    const auto ends_name = [&](std::string_view extension) {
        return std::visit(
            [&](const auto* text) {
                const std::basic_string_view whole(text);
                // The length is tested first, as std::equal would otherwise read before the start
                // of a short name. Case counts: "a.IFO" does not end in ".ifo".
                return whole.size() >= extension.size() &&
                       std::equal(extension.rbegin(), extension.rend(), whole.rbegin());
            },
            name);
    };
    return std::ranges::any_of(extensions, ends_name);
}

}  // namespace container
