// Holds the times of a stream's units against those due, in every way a host reads them.
#pragma once

#include <functional>

#include "tests/support/demuxer.h"

namespace test {

/// Opens the input in a demuxer whose settings are filled in.
using Opener = std::function<int32_t(Demuxer& demuxer, bufstream* index)>;

Opener from_file(const std::string& path);
Opener from_memory(MemoryFile& file);

/// Time stamps count at 90 kHz in 33 bits: a turn of the clock in ticks.
constexpr int64_t kClockTurn = (int64_t{1} << 33) * 300;

std::vector<int64_t> times_of(const std::vector<Unit>& units);
std::vector<int64_t> entry_times(Demuxer& demuxer, int32_t stream, int32_t program = 0);

struct Way {
    std::string name;
    std::vector<int64_t> times;
    /// An index leaves out the pictures before the first I picture.
    bool follows_index = false;
};

/// The times of one stream's units: with the default settings, under which Open may build an index, without an
/// index, in an index built on request, and in that index saved and loaded again.
std::vector<Way> ways_of_timing(const Opener& open, int32_t stream, int32_t program = 0);

/// Holds every way against the PES times, and reports the largest difference. The first `lead_in` units come before
/// the first I picture. Without an index, units keep their stamps as the stream has them, damaged or not, so those
/// ways are held against `stamps`, where given, modulo a turn of the clock.
void expect_pes_times(const Opener& open, int32_t stream, const std::vector<int64_t>& all_pes_times, size_t lead_in = 0,
                      const std::vector<int64_t>* stamps = nullptr, int32_t program = 0);

}  // namespace test
