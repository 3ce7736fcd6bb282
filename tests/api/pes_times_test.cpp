// Every unit keeps the time of its PES packet, however the host takes it: with the default settings, under which Open
// may build an index, with an index built on request, saved and loaded again, and without any index.
#include <gmock/gmock.h>

#include <functional>

#include "tests/support/demuxer.h"

namespace test {
namespace {

/// Opens the input in a demuxer whose settings are filled in.
using Opener = std::function<int32_t(Demuxer& demuxer, bufstream* index)>;

struct Way {
    std::string name;
    std::vector<int64_t> times;
};

std::vector<int64_t> times_of(const std::vector<Unit>& units) {
    std::vector<int64_t> times;
    for (const Unit& unit : units) times.push_back(unit.payload.pts);
    return times;
}

std::vector<int64_t> entry_times(Demuxer& demuxer, int32_t stream) {
    std::vector<int64_t> times(mp2DemuxGetIndexCount(demuxer.instance(), 0, stream));
    for (uint32_t number = 0; number < times.size(); ++number) {
        index_entry_struct entry{};
        EXPECT_EQ(mp2DemuxGetIndexEntry(demuxer.instance(), 0, stream, &entry, number), 0);
        times[number] = entry.time;
    }
    return times;
}

/// The times of one stream's units, each way.
std::vector<Way> ways_of_timing(const Opener& open, int32_t stream) {
    std::vector<Way> ways;
    {
        Demuxer demuxer;
        EXPECT_EQ(open(demuxer, nullptr), 0);
        ways.push_back({"default settings", times_of(demuxer.read({.stream_index = stream}))});
    }
    {
        Demuxer demuxer;
        demuxer.settings.skip_index = 1;
        EXPECT_EQ(open(demuxer, nullptr), 0);
        ways.push_back({"skip_index", times_of(demuxer.read({.stream_index = stream}))});
    }
    Fifo saved(Fifo::Role::sink);
    {
        Demuxer demuxer;
        EXPECT_EQ(open(demuxer, nullptr), 0);
        EXPECT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
        ways.push_back({"index entries", entry_times(demuxer, stream)});
        ways.push_back({"index built on request", times_of(demuxer.read({.stream_index = stream}))});
        EXPECT_EQ(mp2DemuxSaveIndex(demuxer.instance(), &saved.stream), 0);
    }
    Fifo stored(Fifo::Role::source, 16);
    stored.bytes = saved.bytes;
    Demuxer demuxer;
    EXPECT_EQ(open(demuxer, &stored.stream), 0);
    ways.push_back({"loaded index entries", entry_times(demuxer, stream)});
    ways.push_back({"loaded index", times_of(demuxer.read({.stream_index = stream}))});
    return ways;
}

/// Holds every way against the PES times, and reports the largest difference.
void expect_pes_times(const Opener& open, int32_t stream, const std::vector<int64_t>& pes_times) {
    for (const auto& [name, times] : ways_of_timing(open, stream)) {
        int64_t largest = 0;
        for (size_t at = 0; at < std::min(times.size(), pes_times.size()); ++at)
            largest = std::max(largest, std::abs(times[at] - pes_times[at]));
        EXPECT_EQ(times, pes_times) << name << ": off by up to " << largest << " ticks";
    }
}

Opener from_file(const std::string& path) {
    return [path](Demuxer& demuxer, bufstream* index) { return demuxer.open(path, index); };
}

TEST(PesTimes, HoldForEachDtsFrameOfAPacket) {
    // The packets hold two frames of 512 samples at 48 kHz each.
    std::vector<int64_t> times;
    for (int64_t frame = 0; frame < 10; ++frame) times.push_back(126'000 * 300 + frame * 288'000);
    expect_pes_times(from_file(data_path("dts_pairs.m2ts")), 0, times);
}

}  // namespace
}  // namespace test
