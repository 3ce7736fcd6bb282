/*
 * Checks the library's interface at the level of addresses, raw bytes and export ordinals. The
 * extension query is asked for a function by id, and that function's answers are then compared
 * byte for byte. On Windows, exports of the loaded DLL are looked up by name and by number, and
 * both must lead to the same address.
 */
#include <gtest/gtest.h>

#include "kv_demux/mp2demux.h"
#include "kv_demux/mpegdemux.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(ApiExt, IsOneFunctionUnderTwoNames) {
    // Volatile, since a compiler may take it for granted that two names are two functions.
    const volatile auto second_name = &mpegDemuxGetAPIExt;
    EXPECT_TRUE(second_name == &mp2DemuxGetAPIExt);
    for (const int32_t id : {-1, 0, 2}) EXPECT_EQ(mpegDemuxGetAPIExt(id), nullptr);
}

TEST(ApiExt, WritesExactlyTheBytesOfEachAnswer) {
    const kv_api_info_function info = mp2DemuxGetAPIExt(1);
    ASSERT_NE(info, nullptr);
    const auto answer = [&](uint32_t id, int32_t result) {
        // The filler shows where an answer stops: the 12 characters of the version leave four #
        // signs, so no terminating zero is written.
        std::string output(16, '#');
        EXPECT_EQ(info(id, output.data()), result) << id;
        return output;
    };
    EXPECT_EQ(answer(3, 0), std::string("\1\0\0\0############", 16));
    EXPECT_EQ(answer(4, 0), "13.2.0.11958####");
    EXPECT_EQ(answer(5, 0), "KVPLATFORM_X64##");
    EXPECT_EQ(answer(6, 1), "################");
    EXPECT_EQ(info(4, nullptr), 1);
}

#ifdef _WIN32
TEST(Exports, TheSplitterKeepsItsOrdinals) {
    const HMODULE library = GetModuleHandleA("kv_demux_mp2.dll");
    ASSERT_NE(library, nullptr);
    std::istringstream names(
        "New Free Open OpenW Close GetFileInfo GetProgramInfo GetStreamInfo NewParser FreeParser AddStream "
        "RemoveStream Seek Push WakeParser SleepParser UpdateFilesize SetFirstSplitRead StreamModeInit "
        "StreamModeAddStream StreamModeDone CreateIndex GetIndexCount GetIndexEntry FreeIndex GetAPIExt "
        "StreamModeFlush");
    int ordinal = 1;
    for (std::string name; names >> name; ++ordinal) {
        // A name that is not exported is passed over but still uses up its ordinal. Open, third in
        // the list, must be ordinal 3.
        if (const FARPROC function = GetProcAddress(library, ("mpegDemux" + name).c_str())) {
            EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(ordinal)), function) << name;
        }
    }
}
#endif

}  // namespace
