/*
 * Converts through the system's ANSI code page in two calls: the first, without a buffer, returns
 * the length needed, and the second fills a string of that length. Lengths are passed explicitly,
 * so no terminator is counted or written.
 */
#include "platform/text.h"
#include "platform/windows/win32.h"

namespace platform {

std::string utf16_to_code_page(std::u16string_view text) {
    const auto convert = [&](char* output, int capacity) {
        return WideCharToMultiByte(CP_ACP, 0, as_wide(text.data()), static_cast<int>(text.size()), output, capacity,
                                   nullptr, nullptr);
    };
    std::string narrow(convert(nullptr, 0), '\0');
    convert(narrow.data(), static_cast<int>(narrow.size()));
    return narrow;
}

std::u16string code_page_to_utf16(std::string_view text) {
    const auto convert = [&](wchar_t* output, int capacity) {
        return MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), output, capacity);
    };
    std::wstring wide(convert(nullptr, 0), L'\0');
    convert(wide.data(), static_cast<int>(wide.size()));
    // Copies unit by unit, as wchar_t holds UTF-16 here.
    return {wide.begin(), wide.end()};
}

}  // namespace platform
