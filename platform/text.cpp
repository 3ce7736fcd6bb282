/*
 * Encodes UTF-16 as UTF-8 by taking one code point at a time off the view and appending its bytes.
 */
#include "platform/text.h"

#include "platform/unicode.h"

namespace platform {
namespace {

using namespace unicode;

char32_t take_code_point(std::u16string_view& text) {
    const char32_t first = text.front();
    text.remove_prefix(1);
    if (!is_surrogate(first)) return first;
    // An unpaired surrogate uses up one unit only; the unit after it is decoded on its own.
    if (!is_high_surrogate(first) || text.empty() || !is_low_surrogate(text.front())) return kReplacement;
    const char32_t second = text.front();
    text.remove_prefix(1);
    // D83D DE00 gives 0xF600 above the base, hence U+1F600.
    return kFirstSupplementary + ((first & kSurrogateMask) << kSurrogateBits | (second & kSurrogateMask));
}

void append_utf8(std::string& text, char32_t code_point) {
    // Searches from the longest form down, and ends at the latest at the first, which starts at 0.
    // U+20AC stops at two continuations and becomes E2 82 AC.
    size_t continuations = kUtf8Forms.size() - 1;
    while (code_point < kUtf8Forms[continuations].first_code_point) --continuations;
    text += static_cast<char>(kUtf8Forms[continuations].lead | code_point >> continuations * kContinuationBits);
    while (continuations-- > 0)
        text +=
            static_cast<char>(kContinuation | (code_point >> continuations * kContinuationBits & kContinuationMask));
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
    std::string utf8;
    while (!text.empty()) append_utf8(utf8, take_code_point(text));
    return utf8;
}

}  // namespace platform
