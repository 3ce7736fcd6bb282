// Every unit keeps the time of its PES packet, however the host takes it: with the default settings, under which Open
// may build an index, with an index built on request, saved and loaded again, and without any index.
#include <gmock/gmock.h>

#include <functional>

#include "tests/support/demuxer.h"
#include "tests/support/h264_writer.h"
#include "tests/support/ts_writer.h"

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

Opener from_memory(MemoryFile& file) {
    return [&file](Demuxer& demuxer, bufstream* index) { return demuxer.open(file, "input", index); };
}

constexpr int64_t kFirstTime = 27'000'000;

/// One I picture and seven P pictures to a group, in PES packets of their own at 24 frames a second. The SPS states
/// a clock of 4 MHz without fixed_frame_rate_flag, which would make 2,000,000 frames a second.
Data h264_at_24_fps(int32_t frame_count, std::vector<int64_t>& times) {
    using namespace h264;
    constexpr int64_t kPeriod = 1'125'000;
    const Sps sps{.time_scale = 4'000'000, .fixed_frame_rate = false};
    TsWriter ts;
    ts.program({{0x1B, 0x100, {}}});
    for (int32_t frame = 0; frame < frame_count; ++frame) {
        const int64_t time = kFirstTime + frame * kPeriod;
        const auto number = static_cast<uint32_t>(frame % 8);
        const Data picture = number == 0 ? join({delimiter(), sps.data(), Pps{}.data(), idr_slice()})
                                         : join({delimiter(), p_slice(number)});
        ts.unit(0x100, pes(0xE0, picture, {.pts = time / 300}), {.pcr = time - kPeriod});
        times.push_back(time);
    }
    return ts.data();
}

TEST(PesTimes, HoldWhereTheVuiStatesARateThatIsNotFixed) {
    std::vector<int64_t> times;
    MemoryFile file(h264_at_24_fps(48, times));
    expect_pes_times(from_memory(file), 0, times);

    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);
    EXPECT_EQ(int64_t{demuxer.format(0).format_block->video.frame_period}, 416'667);
    EXPECT_EQ(int64_t{demuxer.format(0).duration}, 48 * 1'125'000);
}

TEST(PesTimes, HoldForEachDtsFrameOfAPacket) {
    // The packets hold two frames of 512 samples at 48 kHz each.
    std::vector<int64_t> times;
    for (int64_t frame = 0; frame < 10; ++frame) times.push_back(126'000 * 300 + frame * 288'000);
    expect_pes_times(from_file(data_path("dts_pairs.m2ts")), 0, times);
}

}  // namespace
}  // namespace test
