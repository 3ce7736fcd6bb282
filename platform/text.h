// Conversions of names. None fails: what has no counterpart becomes a replacement character.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string utf16_to_utf8(std::u16string_view text);

/// To the encoding of 8-bit file names: the ANSI code page on Windows, UTF-8 elsewhere.
std::string utf16_to_code_page(std::u16string_view text);
std::u16string code_page_to_utf16(std::string_view text);

}  // namespace platform
