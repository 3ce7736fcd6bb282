/*
 * Checks the playback time decoded from a cell's table entry, and the search for the VOBU that
 * holds a given time. The search runs over a VOB built in memory, first as written and then with
 * one pointer overwritten.
 */
#include <gtest/gtest.h>

#include "container/dvd/vobu.h"
#include "tests/support/dvd_writer.h"

namespace test {
namespace {

using namespace container;

TEST(DvdCells, DurationsCountFramesAtTheRateOfTheirCode) {
    // The time is in BCD, and the top two bits of the frame byte choose the rate. 0x00010250 is 1
    // min 2 s and 10 frames at code 1, so 25 * 62 + 10 = 1560 frames of 1,080,000 ticks; code 2
    // gives zero.
    const std::pair<uint32_t, int64_t> cases[] = {
        {0x00010250, int64_t{25 * 62 + 10} * 1'080'000},
        {0x100102E9, int64_t{30 * 36062 + 29} * 900'900},
        {0x00010290, 0},
    };
    for (const auto& [time, ticks] : cases) {
        Data entry(kCellEntrySize);
        put(entry, 4, 4, time);
        EXPECT_EQ(CellEntry(entry).duration(), ticks);
    }
}

TEST(DvdCells, TheWalkToATimeEndsWhateverThePointersSay) {
    constexpr int64_t kVobu = kVobuDuration * 300;
    constexpr int64_t kVobuSize = 3 * kSectorSize;
    // Steps over two whole VOBUs to a pointer in the third, so it depends on how VobWriter lays
    // out a VOBU.
    constexpr size_t kNextVobuOfThird = 2 * kVobuSize + 14 + 986 + 7 + 0x13A;
    VobWriter vobs;
    vobs.cell({.name = 'a', .vobus = 40, .start = 0});
    const CellList cells{{.duration = 40 * kVobu, .last_byte = 40 * kVobuSize - 1}};
    const common::Host host;
    const auto vobu_at = [&](int64_t time) {
        Reader reader(host);
        reader.lend(vobs.data, 0, false);
        const std::optional<TitlePosition> found = find_dvd_seek_position(reader, cells, {kFirstVideoId}, time);
        return found ? found->position / kVobuSize : -1;
    };
    EXPECT_EQ(vobu_at(0), 0);
    EXPECT_EQ(vobu_at(37 * kVobu + 1), 37);
    EXPECT_EQ(vobu_at(40 * kVobu), 39);
    EXPECT_EQ(vobu_at(40 * kVobu + 1), -1);
    // The walk to VOBU 3 must stop at index 2, where the bad pointer is.
    for (const uint32_t pointer : {0x80000000U, 0x3FFFFFFEU}) {
        put(vobs.data, kNextVobuOfThird, 4, pointer);
        EXPECT_EQ(vobu_at(3 * kVobu + 1), 2);
    }
}

}  // namespace
}  // namespace test
