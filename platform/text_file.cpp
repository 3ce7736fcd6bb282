/*
 * Builds lines from a small read buffer, through layers that deliver bytes, then characters or
 * UTF-16 units, then lines. Both line readers share the buffer and the failure flag, which opening
 * and rewinding reset.
 */
#include "platform/text_file.h"

#include <algorithm>

namespace platform {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;

template <typename Character, typename Source>
std::optional<std::basic_string<Character>> collect_line(Source take) {
    std::basic_string<Character> line;
    while (line.size() < TextFile::kMaxLineLength && !line.ends_with('\n')) {
        const std::optional<Character> character = take();
        if (!character) break;
        line += *character;
    }
    // Tested before the cut, so that a line starting with a zero character comes back empty
    // instead of looking like the end.
    if (line.empty()) return std::nullopt;
    // The cut also drops the line feed: "ab", zero, "cd\n" becomes "ab", and the next call starts
    // after the "\n".
    line.erase(std::ranges::find(line, Character{}), line.end());
    return line;
}

}  // namespace

bool TextFile::open(PathView path) {
    forget_buffer();
    return file_.open(path);
}

bool TextFile::rewind() {
    // The buffered bytes belong to the old offset and would otherwise be read first.
    forget_buffer();
    return file_.seek(0);
}

std::optional<std::string> TextFile::read_line() {
    auto line = collect_line<char>([this] { return take_text_character(); });
    // A failed read discards the partial line, while the end of the file still delivers an
    // unterminated last one.
    return failed_ ? std::nullopt : line;
}

std::optional<std::u16string> TextFile::read_utf16_line() {
    auto line = collect_line<char16_t>([this] { return take_utf16_unit(); });
    return failed_ ? std::nullopt : line;
}

std::optional<uint8_t> TextFile::peek_byte() {
    if (next_ == filled_) {
        const int64_t count = file_.read(buffer_);
        failed_ |= count < 0;
        if (count <= 0) return std::nullopt;
        next_ = 0;
        filled_ = static_cast<size_t>(count);
    }
    return buffer_[next_];
}

std::optional<uint8_t> TextFile::take_byte() {
    const std::optional<uint8_t> byte = peek_byte();
    if (byte) ++next_;
    return byte;
}

std::optional<char> TextFile::take_text_character() {
    // Only peeked at, so the mark stays in place and later calls stop at it too.
    if (peek_byte() == kCtrlZ) return std::nullopt;
    std::optional<uint8_t> byte = take_byte();
    // A CR without LF is kept. The peek may refill the buffer, so a pair split across two reads is
    // still joined.
    if (byte == '\r' && peek_byte() == '\n') byte = take_byte();
    if (!byte) return std::nullopt;
    return static_cast<char>(*byte);
}

std::optional<char16_t> TextFile::take_utf16_unit() {
    const std::optional<uint8_t> low = take_byte();
    const std::optional<uint8_t> high = take_byte();
    // An odd last byte is dropped.
    if (!low || !high) return std::nullopt;
    return static_cast<char16_t>(*high << 8 | *low);
}

void TextFile::forget_buffer() {
    next_ = filled_ = 0;
    failed_ = false;
}

}  // namespace platform
