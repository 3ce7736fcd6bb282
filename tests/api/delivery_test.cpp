// Holds every way of delivery against one listing for each clip. To write the listings anew, run the test with
// KV_DEMUX_WRITE_LISTINGS set, and read what has changed.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>

#include "tests/support/demuxer.h"

namespace test {
namespace {

// Each clip needs a listing beside it, with the same name and .txt added.
constexpr const char* kClips[] = {
    "mpeg2_mp2.ts", "mpeg2_mp2.mpg",  "mpeg1_mp2.mpg", "mpeg2_ac3.vob", "mpeg2.m2v", "layer3.mp3",
    "h264_aac.ts",  "h264.h264",      "hevc_eac3.ts",  "mpeg4_latm.ts", "h263.h263", "aac_main.aac",
    "dts.m2ts",     "dts_pairs.m2ts", "lpcm.m2ts",     "aes3.ts",
};

struct Way {
    const char* name;
    Delivery delivery = Delivery::push;
    uint32_t buffer_size = 0;
    /// Not 0: the host reads the file, in pieces of at most this size.
    uint32_t longest_read = 0;
    bool sleeps = false;
};

// The first way has to stay the plain push: the listings are written with it, and the threads
// compare their results by it.
constexpr Way kWays[] = {
    {"push"},
    {"push direct", Delivery::push_direct},
    {"pull", Delivery::pull},
    {"push through a buffer of one byte", Delivery::push, 1},
    {"pull through a buffer of 1,000 bytes", Delivery::pull, 1000},
    {"push direct from short reads", Delivery::push_direct, 4096, 77},
    {"push with a sleep after every step", Delivery::push, 3000, 0, true},
};

// Codes below KV_FORMAT_MPEG1_AUDIO are read through the video part of the format block, the
// others through the audio part. Without a block only the code and the times are listed.
std::string heading(const mp2dmux_stream_format_struct& format) {
    std::ostringstream text;
    text << "format " << uint32_t{format.format_code};
    if (const mp2dmux_format_block* block = format.format_block; block && format.format_code < KV_FORMAT_MPEG1_AUDIO) {
        text << ", " << uint32_t{block->video.width} << " x " << uint32_t{block->video.height} << ", period "
             << int64_t{block->video.frame_period};
    } else if (block) {
        text << ", " << uint32_t{block->audio.sample_rate} << " Hz, " << uint16_t{block->audio.channels}
             << " channel(s)";
    }
    text << ", from " << int64_t{format.first_pts} << " for " << int64_t{format.duration} << '\n';
    return text.str() + "  size       time  flags checksum\n";
}

/// Every stream of the clip, all from one parser.
std::string list_clip(const std::string& path, const Way& way) {
    MemoryFile file(read_file(path));
    file.longest_read = way.longest_read;
    Demuxer demuxer;
    // A limit on reads works only when the host does the reading, so the clip is then opened
    // through the memory file and the path merely names it. The text returned on failure matches
    // no listing.
    if ((way.longest_read != 0 ? demuxer.open(file, path.c_str()) : demuxer.open(path)) != 0) return "not opened";

    const int32_t parser = demuxer.new_parser({.file_buffer_size = way.buffer_size});
    // A deque, because the parser goes on delivering to outputs already added, and emplace_back()
    // leaves the elements of a deque where they are; a vector could move them.
    std::deque<Output> outputs;
    for (int32_t stream = 0; stream < static_cast<int32_t>(demuxer.program_info().stream_count); ++stream)
        EXPECT_EQ(demuxer.add(parser, outputs.emplace_back(way.delivery), {.stream_index = stream}), 0);
    // Pulls each stream to its end before the next, so the parser has to keep what it meets of the
    // other streams. For the other ways the condition ends the loop before any pull.
    for (Output& output : outputs)
        while (way.delivery == Delivery::pull && output.pull()) {
        }
    // Pushes single steps, so that the parser has to resume from its own saved position after
    // each.
    while (way.sleeps && mp2DemuxPush(demuxer.instance(), parser) > 0) {
        EXPECT_EQ(mp2DemuxSleepParser(demuxer.instance(), parser), 0);
        EXPECT_EQ(mp2DemuxWakeParser(demuxer.instance(), parser), 0);
    }
    // Does all the work for plain pushes. After pulls or sleeps it checks that the end is still
    // reported as a success.
    EXPECT_EQ(demuxer.push_all(parser), 0);
    EXPECT_TRUE(demuxer.host.errors.empty());

    std::string text;
    for (int32_t stream = 0; const Output& output : outputs)
        text += heading(demuxer.format(stream++)) + listing(output.units);
    return text;
}

class ClipDelivery : public testing::TestWithParam<const char*> {};

TEST_P(ClipDelivery, EveryWayGivesTheListedUnits) {
    const std::string clip = data_path(GetParam());
    // The new listing is written before it is read back, so in such a run the first way compares
    // with itself, and only the other ways are really tested.
    if (std::getenv("KV_DEMUX_WRITE_LISTINGS"))
        std::ofstream(clip + ".txt", std::ios::binary) << list_clip(clip, kWays[0]);
    std::ostringstream expected;
    // A missing listing leaves the text empty, and the comparisons below then fail.
    expected << std::ifstream(clip + ".txt").rdbuf();
    for (const Way& way : kWays) EXPECT_EQ(list_clip(clip, way), expected.str()) << way.name;
}

// Unparsed pieces may begin with bytes that belong to no unit, so the units are compared from the
// end backwards.
TEST_P(ClipDelivery, UnparsedPiecesHoldTheUnitsInEveryMode) {
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(data_path(GetParam())), 0);
    const auto joined = [&](uint8_t unparsed, Delivery delivery) {
        Output all;
        all.units = demuxer.read({.unparsed = unparsed}, {.file_buffer_size = 500}, delivery);
        return all.joined();
    };
    const std::vector<uint8_t> pieces = joined(1, Delivery::push);
    const std::vector<uint8_t> units = joined(0, Delivery::push);
    // The comparison below runs for the length of the units and would read past the pieces if they
    // were shorter.
    ASSERT_LE(units.size(), pieces.size());
    EXPECT_TRUE(std::equal(units.rbegin(), units.rend(), pieces.rbegin()));
    EXPECT_EQ(joined(1, Delivery::push_direct), pieces);
    EXPECT_EQ(joined(1, Delivery::pull), pieces);
}

TEST(Threads, EachHasAnInstanceOfItsOwn) {
    const auto list_all = [] {
        std::string text;
        for (const char* clip : kClips) text += list_clip(data_path(clip), kWays[0]);
        return text;
    };
    std::array<std::future<std::string>, 8> results;
    for (auto& result : results) result = std::async(std::launch::async, list_all);
    // Runs on this thread while the other eight are at work, so that state shared between
    // instances would show as a difference.
    const std::string expected = list_all();
    for (auto& result : results) EXPECT_EQ(result.get(), expected);
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipDelivery, testing::ValuesIn(kClips));

}  // namespace
}  // namespace test
