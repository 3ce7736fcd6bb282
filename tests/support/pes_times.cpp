/*
 * Reads one stream's times through several fresh demuxers and compares each result with the times
 * due. The opener hides whether the input is a path or memory, so the same sequence of opening,
 * indexing, saving and loading runs on both. Failed calls are recorded as non-fatal expectations,
 * and the remaining ways still run.
 */
#include "tests/support/pes_times.h"

#include <gmock/gmock.h>

namespace test {

Opener from_file(const std::string& path) {
    return [path](Demuxer& demuxer, bufstream* index) { return demuxer.open(path, index); };
}

// The opener keeps a reference, so the file must outlive it; from_file copies its path instead.
Opener from_memory(MemoryFile& file) {
    return [&file](Demuxer& demuxer, bufstream* index) { return demuxer.open(file, "input", index); };
}

std::vector<int64_t> times_of(const std::vector<Unit>& units) {
    std::vector<int64_t> times;
    for (const Unit& unit : units) times.push_back(unit.payload.pts);
    return times;
}

// An entry that can't be fetched fails the expectation and leaves its time at 0, so positions
// still match entry numbers.
std::vector<int64_t> entry_times(Demuxer& demuxer, int32_t stream, int32_t program) {
    std::vector<int64_t> times(mp2DemuxGetIndexCount(demuxer.instance(), program, stream));
    for (uint32_t number = 0; number < times.size(); ++number) {
        index_entry_struct entry{};
        EXPECT_EQ(mp2DemuxGetIndexEntry(demuxer.instance(), program, stream, &entry, number), 0);
        times[number] = entry.time;
    }
    return times;
}

std::vector<Way> ways_of_timing(const Opener& open, int32_t stream, int32_t program) {
    const mp2dmux_stream_settings chosen{.program_index = program, .stream_index = stream};
    std::vector<Way> ways;
    {
        Demuxer demuxer;
        EXPECT_EQ(open(demuxer, nullptr), 0);
        // Open may or may not have built an index here, and that decides whether the lead-in is
        // due in this way.
        const bool has_index = mp2DemuxGetIndexCount(demuxer.instance(), program, stream) > 0;
        ways.push_back({has_index ? "default settings with an index" : "default settings",
                        times_of(demuxer.read(chosen)), has_index});
    }
    {
        Demuxer demuxer;
        demuxer.settings.skip_index = 1;
        EXPECT_EQ(open(demuxer, nullptr), 0);
        ways.push_back({"skip_index", times_of(demuxer.read(chosen))});
    }
    // Declared outside the block because the saved bytes are needed after the demuxer that wrote
    // them is gone.
    Fifo saved(Fifo::Role::sink);
    {
        Demuxer demuxer;
        EXPECT_EQ(open(demuxer, nullptr), 0);
        EXPECT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
        ways.push_back({"index entries", entry_times(demuxer, stream, program), true});
        ways.push_back({"index built on request", times_of(demuxer.read(chosen)), true});
        EXPECT_EQ(mp2DemuxSaveIndex(demuxer.instance(), &saved.stream), 0);
    }
    Fifo stored(Fifo::Role::source, 16);
    stored.bytes = saved.bytes;
    Demuxer demuxer;
    EXPECT_EQ(open(demuxer, &stored.stream), 0);
    ways.push_back({"loaded index entries", entry_times(demuxer, stream, program), true});
    ways.push_back({"loaded index", times_of(demuxer.read(chosen)), true});
    return ways;
}

void expect_pes_times(const Opener& open, int32_t stream, const std::vector<int64_t>& all_pes_times, size_t lead_in,
                      const std::vector<int64_t>* stamps, int32_t program) {
    // The bindings name a copy of each way, so its times can be adjusted below.
    for (auto [name, times, follows_index] : ways_of_timing(open, stream, program)) {
        const std::vector<int64_t>& given = !follows_index && stamps ? *stamps : all_pes_times;
        // With a lead_in of 2, an indexed way is due from the third time on. lead_in must not
        // exceed the number of times given.
        const std::vector<int64_t> due(given.begin() + (follows_index ? lead_in : 0), given.end());
        int64_t largest = 0;
        size_t worst = 0;
        // Stops at the shorter list; a difference in length is left to the final comparison.
        for (size_t at = 0; at < std::min(times.size(), due.size()); ++at) {
            // Takes off whole turns only: a time of due + kClockTurn + 5 becomes due + 5, and the
            // 5 ticks still count as an error.
            if (!follows_index) times[at] -= (times[at] - due[at]) / kClockTurn * kClockTurn;
            if (std::abs(times[at] - due[at]) > largest) {
                largest = std::abs(times[at] - due[at]);
                worst = at;
            }
        }
        EXPECT_EQ(times, due) << name << ": off by up to " << largest << " ticks, at unit " << worst << " of "
                              << due.size();
    }
}

}  // namespace test
