#pragma once

#include <array>
#include <string>

#include "platform/file.h"

namespace platform {

/// Reads a file line by line, alike on every system.
///
/// A line includes its '\n'. One that is longer than kMaxLineLength comes in pieces, and one with a zero character is
/// cut there. Nothing is returned at the end of the file and after a failed read.
class TextFile {
public:
    static constexpr size_t kMaxLineLength = 32767;

    [[nodiscard]] bool open(PathView path);
    [[nodiscard]] bool rewind();

    /// 8-bit text as Windows reads it in text mode: CR LF becomes LF, and Ctrl-Z ends the file.
    std::optional<std::string> read_line();
    /// Little-endian UTF-16, untranslated.
    std::optional<std::u16string> read_utf16_line();

    /// Whether the lines ended because a read failed.
    bool failed() const { return failed_; }

private:
    std::optional<uint8_t> peek_byte();
    std::optional<uint8_t> take_byte();
    std::optional<char> take_text_character();
    std::optional<char16_t> take_utf16_unit();
    void forget_buffer();

    File file_;
    std::array<uint8_t, 4096> buffer_{};
    size_t next_ = 0;
    size_t filled_ = 0;
    bool failed_ = false;
};

}  // namespace platform
