#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using namespace std::string_literals;

// The first and the last code point of each length.
const std::u16string kLimitsUtf16 = u"\x01\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF";
const std::string kLimitsUtf8 = "\x01\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";

TEST(PlatformText, EncodesUtf8AndReplacesUnpairedSurrogates) {
    EXPECT_EQ(utf16_to_utf8(kLimitsUtf16), kLimitsUtf8);
    EXPECT_EQ(utf16_to_utf8(u"\xDC00-\xD800-\xD800"), "\xEF\xBF\xBD-\xEF\xBF\xBD-\xEF\xBF\xBD");
}

TEST(PlatformText, NamesSurviveTheCodePage) {
    for (const std::u16string& name : {u""s, u"caf\u00E9.ts"s})
        EXPECT_EQ(code_page_to_utf16(utf16_to_code_page(name)), name);
}

#ifndef _WIN32
TEST(PlatformText, DecodesUtf8AndReplacesWhatIsMalformed) {
    EXPECT_EQ(code_page_to_utf16(kLimitsUtf8), kLimitsUtf16);
    // A stray continuation, an invalid lead, a cut sequence, an overlong '/', a surrogate, and beyond U+10FFFF.
    for (const std::string bad : {"\x80", "\xFF", "\xE6\x97", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_EQ(code_page_to_utf16(bad + "-" + bad), u"\uFFFD-\uFFFD");
}
#endif

template <typename Line>
std::vector<Line> lines_of(const std::string& content, std::optional<Line> (TextFile::*read)()) {
    const test::TempFolder folder;
    TextFile file;
    EXPECT_TRUE(file.open(folder.write("list", content).string().c_str()));
    (file.*read)();
    EXPECT_TRUE(file.rewind());
    std::vector<Line> lines;
    while (const auto line = (file.*read)()) lines.push_back(*line);
    EXPECT_FALSE(file.failed());
    return lines;
}

TEST(PlatformTextFile, ReadsLinesInTextMode) {
    const std::string longest(TextFile::kMaxLineLength, 'x');
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a\r\n\nb\rc\r\r\nlast\r", {"a\n", "\n", "b\rc\r\n", "last\r"}},
        {"a\nb\x1Az\nmore\n", {"a\n", "b"}},
        {"a\0b\n\0\nc"s, {"a", "", "c"}},
        // The CR ends one buffer and the LF begins the next.
        {longest + "\r\nnext", {longest, "\n", "next"}},
    };
    for (const auto& [content, lines] : cases) EXPECT_EQ(lines_of(content, &TextFile::read_line), lines);
}

TEST(PlatformTextFile, ReadsUtf16ByWholeUnits) {
    // U+0A1A consists of the bytes of Ctrl-Z and LF. The odd byte at the end is no unit.
    EXPECT_EQ(lines_of("D\0\r\0\n\0\x1A\x0Az\0!"s, &TextFile::read_utf16_line),
              (std::vector<std::u16string>{u"D\r\n", u"\u0A1Az"}));
}

TEST(PlatformTextFile, TellsAFailedReadFromTheEnd) {
    TextFile never_opened;
    EXPECT_EQ(never_opened.read_line(), std::nullopt);
    EXPECT_TRUE(never_opened.failed());
}

}  // namespace
}  // namespace platform
