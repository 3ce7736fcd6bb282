/*
 * Takes file names apart and joins them in the width they came in, converting only what is
 * appended or what a wide name's leaf returns. Joining works on a copy, so the original stays
 * whole even when the result is too long.
 */
#include "container/input/file_name.h"

#include "platform/text.h"

namespace container {
namespace {

void append(std::string& name, platform::PathView tail) {
    const auto* wide = std::get_if<const char16_t*>(&tail);
    name += wide ? platform::utf16_to_code_page(*wide) : std::get<const char*>(tail);
}

void append(std::u16string& name, platform::PathView tail) {
    const auto* narrow = std::get_if<const char*>(&tail);
    name += narrow ? platform::code_page_to_utf16(*narrow) : std::get<const char16_t*>(tail);
}

}  // namespace

FileName::FileName(platform::PathView name)
    : text_(std::visit([]<typename Char>(const Char* text) -> Text { return std::basic_string<Char>(text); }, name)) {}

// For "dvd/a.ifo" this gives "dvd/", and leaf gives "a.ifo".
FileName FileName::folder() const {
    return FileName(std::visit([](const auto& text) -> Text { return text.substr(0, folder_length(text)); }, text_));
}

std::string FileName::leaf() const {
    if (const auto* wide = std::get_if<std::u16string>(&text_))
        return platform::utf16_to_utf8(wide->substr(folder_length(*wide)));
    const auto& narrow = std::get<std::string>(text_);
    return narrow.substr(folder_length(narrow));
}

// Joining a whole name onto the result converts that name to this width.
FileName FileName::cleared() const {
    return FileName(std::visit([]<typename String>(const String&) -> Text { return String(); }, text_));
}

std::optional<FileName> FileName::joined(const common::Host& host, platform::PathView tail) const {
    // Copied through the view, since the class has no copy constructor.
    FileName name(view());
    const auto extend = [&](auto& text) {
        append(text, tail);
        // Measured after the conversion, in this name's own characters; exactly kMaxNameLength
        // still passes.
        return text.size() <= kMaxNameLength;
    };
    if (std::visit(extend, name.text_)) return name;
    host.error("Unable to handle filename length");
    return std::nullopt;
}

platform::PathView FileName::view() const {
    return std::visit([](const auto& text) -> platform::PathView { return text.c_str(); }, text_);
}

}  // namespace container
