#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace common {

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;

constexpr uint16_t read_be16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

constexpr uint32_t read_be32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

/// Four characters as the big-endian number that they make in a stream.
constexpr uint32_t fourcc(std::string_view text) {
    uint32_t value = 0;
    for (char character : text) value = value << 8 | static_cast<uint8_t>(character);
    return value;
}

/// The first `count` bytes, or all of them when there are fewer.
constexpr Bytes take(Bytes bytes, size_t count) {
    return count < bytes.size() ? bytes.first(count) : bytes;
}

/// What follows the first `count` bytes; empty when there are no more.
constexpr Bytes drop(Bytes bytes, size_t count) {
    return bytes.subspan(count < bytes.size() ? count : bytes.size());
}

/// Returns the end of the copy. Unlike std::ranges::copy, which GCC runs byte by byte here, this is one memmove.
inline uint8_t* copy_bytes(Bytes bytes, uint8_t* destination) {
    return std::copy_n(bytes.data(), bytes.size(), destination);
}

/// Reads big-endian fields and never leaves its bytes: a read past the end yields 0 and sets a sticky mark.
class ByteCursor {
public:
    explicit constexpr ByteCursor(Bytes bytes) : rest_(bytes) {}

    constexpr uint8_t u8() { return static_cast<uint8_t>(number(1)); }
    constexpr uint16_t u16() { return static_cast<uint16_t>(number(2)); }
    constexpr uint32_t u24() { return number(3); }
    constexpr uint32_t u32() { return number(4); }

    /// The next `count` bytes, or what is left of them.
    constexpr Bytes bytes(size_t count) {
        overrun_ |= count > rest_.size();
        const Bytes taken = take(rest_, count);
        rest_ = rest_.subspan(taken.size());
        return taken;
    }
    constexpr void skip(size_t count) { bytes(count); }

    constexpr Bytes rest() const { return rest_; }
    constexpr size_t left() const { return rest_.size(); }
    constexpr bool overrun() const { return overrun_; }

private:
    constexpr uint32_t number(size_t width) {
        uint32_t value = 0;
        for (uint8_t byte : bytes(width)) value = value << 8 | byte;
        return overrun_ ? 0 : value;
    }

    Bytes rest_;
    bool overrun_ = false;
};

}  // namespace common
