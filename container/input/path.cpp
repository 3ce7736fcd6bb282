#include "container/input/path.h"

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
    if (is_wide()) return platform::utf16_to_utf8(std::get<const char16_t*>(view()));
    return std::get<const char*>(view());
}

}  // namespace container
