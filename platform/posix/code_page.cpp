/*
 * Converts between UTF-16 and UTF-8, which serves as the code page here. Decoding takes one code
 * point at a time off the front of the view, so each step must consume at least one byte for the
 * loop to end.
 */
#include <algorithm>

#include "platform/text.h"
#include "platform/unicode.h"

namespace platform {
namespace {

using namespace unicode;

char32_t take_code_point(std::string_view& utf8) {
    const auto lead = static_cast<uint8_t>(utf8.front());
    utf8.remove_prefix(1);
    const auto form = std::ranges::find_if(
        kUtf8Forms, [&](const Utf8Form& candidate) { return (lead & ~candidate.lead_value_mask) == candidate.lead; });
    // A stray continuation byte such as 0x80 matches no form and is replaced by itself.
    if (form == kUtf8Forms.end()) return kReplacement;

    char32_t value = lead & form->lead_value_mask;
    for (auto continuations = form - kUtf8Forms.begin(); continuations > 0; --continuations) {
        // The offending byte stays in the view, because it may start the next character.
        if (utf8.empty() || (static_cast<uint8_t>(utf8.front()) & ~kContinuationMask) != kContinuation)
            return kReplacement;
        // E2 82 AC starts as 0x2, grows to 0x82 and ends as 0x20AC.
        value = value << kContinuationBits | (utf8.front() & kContinuationMask);
        utf8.remove_prefix(1);
    }
    // Overlong forms fail the first test: C0 80 yields 0, below the 0x80 that two bytes require.
    const bool valid = value >= form->first_code_point && value <= kLastCodePoint && !is_surrogate(value);
    return valid ? value : kReplacement;
}

void append_utf16(std::u16string& text, char32_t code_point) {
    if (code_point < kFirstSupplementary) {
        text += static_cast<char16_t>(code_point);
        return;
    }
    const char32_t offset = code_point - kFirstSupplementary;
    // U+1F600 leaves the offset 0xF600, which splits into D83D and DE00.
    text += static_cast<char16_t>(kHighSurrogate | offset >> kSurrogateBits);
    text += static_cast<char16_t>(kLowSurrogate | (offset & kSurrogateMask));
}

}  // namespace

std::string utf16_to_code_page(std::u16string_view text) {
    return utf16_to_utf8(text);
}

std::u16string code_page_to_utf16(std::string_view text) {
    std::u16string utf16;
    while (!text.empty()) append_utf16(utf16, take_code_point(text));
    return utf16;
}

}  // namespace platform
