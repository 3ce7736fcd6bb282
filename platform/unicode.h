// The encoding forms of The Unicode Standard, section 3.9.
#pragma once

#include <array>
#include <cstdint>

namespace platform::unicode {

// Stands in for malformed input, so that conversions can go on.
constexpr char32_t kReplacement = 0xFFFD;
// From here on UTF-16 needs two units and UTF-8 four bytes.
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;

constexpr char32_t kHighSurrogate = 0xD800;
constexpr char32_t kLowSurrogate = 0xDC00;
constexpr int kSurrogateBits = 10;
// 0x3FF, the payload of a surrogate; the bits above it tell high from low, as in 0xD83D & ~0x3FF
// == 0xD800.
constexpr char32_t kSurrogateMask = (1 << kSurrogateBits) - 1;

constexpr bool is_high_surrogate(char32_t value) {
    return (value & ~kSurrogateMask) == kHighSurrogate;
}
constexpr bool is_low_surrogate(char32_t value) {
    return (value & ~kSurrogateMask) == kLowSurrogate;
}
constexpr bool is_surrogate(char32_t value) {
    return is_high_surrogate(value) || is_low_surrogate(value);
}

constexpr uint8_t kContinuation = 0x80;
constexpr int kContinuationBits = 6;
constexpr uint8_t kContinuationMask = (1 << kContinuationBits) - 1;

struct Utf8Form {
    // The fixed bits of the first byte; the mask below selects those that carry the value.
    uint8_t lead;
    uint8_t lead_value_mask;
    // The smallest code point of this length. Encoding picks the length by it, and decoding
    // refuses overlong forms.
    char32_t first_code_point;
};

/// Indexed by the number of continuation bytes.
constexpr std::array<Utf8Form, 4> kUtf8Forms{
    {{0x00, 0x7F, 0}, {0xC0, 0x1F, 0x80}, {0xE0, 0x0F, 0x800}, {0xF0, 0x07, kFirstSupplementary}}};

}  // namespace platform::unicode
