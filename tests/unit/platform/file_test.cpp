/*
 * Checks File and file_size against real files in a temporary folder: bytes come back unchanged,
 * positions go beyond 32 bits, a growing file can be followed, and whatever is not a regular file
 * is refused. read_some() turns each read into a string, so that data, the end and a failure can
 * be compared alike.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace platform {
namespace {

// An empty string means the end of the file, and "failed" a negative result.
std::string read_some(File& file, size_t count) {
    std::vector<uint8_t> bytes(count);
    const int64_t got = file.read(bytes);
    return got < 0 ? "failed" : std::string(bytes.begin(), bytes.begin() + got);
}

TEST(PlatformFile, ReadsBytesUntranslatedAndSeeks) {
    const test::TempFolder folder;
    File file;
    ASSERT_TRUE(file.open(folder.write("a", "a\r\n\x1Az").string().c_str()));
    EXPECT_EQ(read_some(file, 100), "a\r\n\x1Az");
    EXPECT_EQ(read_some(file, 100), "");
    EXPECT_TRUE(file.seek(4));
    // A refused seek leaves the position alone, so the next read still starts at offset 4.
    EXPECT_FALSE(file.seek(-1));
    EXPECT_EQ(read_some(file, 100), "z");
    EXPECT_EQ(file.seek_to_end(), 5);

    // A position cut to 32 bits would land on the first byte.
    EXPECT_TRUE(file.seek(int64_t{1} << 32));
    EXPECT_EQ(read_some(file, 1), "");
}

TEST(PlatformFile, FollowsAFileThatIsBeingWrittenUnderAWideName) {
    const test::TempFolder folder;
    const auto path = folder.path() / u"\u00E9\u65E5\U0001F3AC.ts";
    std::ofstream writer(path, std::ios::binary);
    File file;
    ASSERT_TRUE(file.open(path.u16string().c_str()));
    EXPECT_EQ(file_size(path.u16string().c_str()), 0);
    EXPECT_EQ(read_some(file, 100), "");

    // Without the flush the bytes could stay in the writer's buffer. The reader has already met
    // the end once, and that must not stick.
    writer << "more" << std::flush;
    EXPECT_EQ(file_size(path.u16string().c_str()), 4);
    EXPECT_EQ(read_some(file, 100), "more");
}

TEST(PlatformFile, RefusesWhatIsNotAFileAndEndsClosed) {
    const test::TempFolder folder;
    std::vector<std::string> names{"", (folder.path() / "missing").string(), folder.path().string()};
#ifdef _WIN32
    names.emplace_back("NUL");
#else
    names.emplace_back("/dev/zero");
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would
    // hang here.
    names.push_back(folder.path() / "fifo");
    ASSERT_EQ(mkfifo(names.back().c_str(), S_IRWXU), 0);
#endif
    const std::string regular = folder.write("a", "a").string();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        File file;
        // A regular file is opened first to show that a failed open also closes what was open
        // before.
        ASSERT_TRUE(file.open(regular.c_str()));
        EXPECT_FALSE(file.open(name.c_str()));
        EXPECT_EQ(read_some(file, 1), "failed");
        EXPECT_FALSE(file.seek(0));
        EXPECT_EQ(file.seek_to_end(), std::nullopt);
        EXPECT_EQ(file_size(name.c_str()), std::nullopt);
    }
}

}  // namespace
}  // namespace platform
