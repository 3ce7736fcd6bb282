// Elementary audio files: each frame is a unit with the time of its place among the frames, whatever comes before the
// first or after the last.
#include <gmock/gmock.h>

#include "tests/support/aac_writer.h"
#include "tests/support/audio_writer.h"
#include "tests/support/demuxer.h"
#include "tests/support/hex.h"

namespace test {
namespace {

// Kept as a double, since a frame seldom lasts a whole number of ticks: 1152 samples at 44,100 Hz
// take 705,306.12.
constexpr double kTicksPerSecond = 27'000'000;

std::vector<Data> copies(const Data& frame, size_t count) {
    return std::vector<Data>(count, frame);
}

// One input and what must come out of it. Only `frames` may turn into units; bytes of `before` and
// `after` that came out as one would upset the count in expect_frames.
struct AudioFile {
    const char* name;
    Data before;
    std::vector<Data> frames;
    Data after;
    double frame_ticks;

    Data data() const { return join({before, join(frames), after}); }
    // Multiplies instead of adding up frame by frame, so no rounding builds up over a long file.
    // The frame count as argument gives the end of the last frame, which the tests use as the
    // duration due.
    double time_of(size_t frame) const { return static_cast<double>(frame) * frame_ticks; }
};

std::vector<AudioFile> audio_files() {
    const Data junk = repeat(from_hex("DEADBEEF"), 37'500);
    // 2298 frames of this length last 60.03 s, just past the minute that the first case is named
    // for.
    const double layer3_ticks = kTicksPerSecond * 1152 / 44'100;
    const std::vector<Data> adts = copies(Adts{}.frame(AacBlock().pair().end()), 200);
    const std::vector<Data> ac3 = copies(ac3_frame(), 200);
    // As encrypted: the headers are in the clear, and the payloads do not parse.
    const std::vector<Data> scrambled_adts = copies(Adts{}.frame(Data(300, 1)), 200);
    // Half the samples at half the rate: a frame lasts as long as one of `layer3_ticks`.
    const double unpadded_ticks = kTicksPerSecond * 576 / 22'050;
    const double ticks_at_48k = kTicksPerSecond * 1152 / 48'000;
    const Data tag = ape_tag_with_frame_header();
    const Data tags = join({tag, id3v1_tag()});
    // SeeksToAFrameByItsTime takes the first two entries by position, so a case put in ahead of
    // them changes what that test covers.
    return {
        {"padded Layer III over 60 s", {}, layer3_frames(2298), {}, layer3_ticks},
        {"Layer III that never pads", {}, unpadded_layer3_frames(385), {}, unpadded_ticks},
        {"Layer III before an APEv2 tag", {}, layer3_48k_frames(300), tag, ticks_at_48k},
        {"Layer II before an APEv2 tag", {}, copies(layer2_frame(0x55), 300), tag, ticks_at_48k},
        {"Layer III of the tag's kind before it", {}, layer3_frames(300), tag, layer3_ticks},
        {"Layer III of the tag's kind before it and ID3v1", {}, layer3_frames(300), tags, layer3_ticks},
        {"Layer III behind a large tag", id3_tag(160'000), layer3_frames(300), {}, layer3_ticks},
        {"Layer III before junk", {}, layer3_frames(300), junk, layer3_ticks},
        {"ADTS behind a short tag", id3_tag(30), adts, {}, 576'000},
        {"ADTS before junk", {}, adts, junk, 576'000},
        {"ADTS whose payloads do not parse", {}, scrambled_adts, {}, 576'000},
        {"AC-3 before junk", {}, ac3, junk, 864'000},
    };
}

/// Holds times to those of the frames from `first` on, within a hundredth of a frame.
void expect_times(const AudioFile& file, const std::vector<int64_t>& times, size_t first = 0) {
    // Only the largest difference is kept, so a file with a wrong rate fails once and not for
    // every frame.
    double largest_difference = 0;
    for (size_t number = 0; number < times.size(); ++number) {
        const double difference = static_cast<double>(times[number]) - file.time_of(first + number);
        largest_difference = std::max(largest_difference, std::abs(difference));
    }
    // For 705,306 ticks a frame this allows 7,053, about 0.26 ms. The bound does not grow with the
    // frame number, so a slow drift fails in a long file. No times at all would pass, so callers
    // check the count beforehand.
    EXPECT_LE(largest_difference, file.frame_ticks / 100);
}

/// Holds each unit to a frame and its time.
void expect_frames(const AudioFile& file, const std::vector<Unit>& units, size_t first = 0) {
    // Also guards the indexing below. A failure leaves this helper only; the calling test goes on
    // with its next check.
    ASSERT_EQ(units.size(), file.frames.size() - first);
    std::vector<int64_t> times;
    for (size_t number = 0; number < units.size(); ++number) {
        EXPECT_EQ(units[number].bytes, file.frames[first + number]) << "unit " << number;
        times.push_back(units[number].payload.pts);
    }
    expect_times(file, times, first);
}

TEST(ElementaryAudio, TimesEachFrameByItsPlaceAndEndsWithTheLastFrame) {
    for (const AudioFile& file : audio_files()) {
        SCOPED_TRACE(file.name);
        MemoryFile input(file.data());
        for (const uint8_t skip_index : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "skip_index " << int{skip_index});
            Demuxer demuxer;
            demuxer.settings.skip_index = skip_index;
            ASSERT_EQ(demuxer.open(input), 0);
            expect_frames(file, demuxer.read({}));
            // The second read of the same open file goes through a buffer of 4099 bytes and must
            // give the same units, wherever the buffer's ends fall within the frames.
            expect_frames(file, demuxer.read({}, {.file_buffer_size = 4099}));
            EXPECT_NE(demuxer.format(0).format_block->audio.sample_rate, 0U);
            // The duration is held to the frames only without skip_index; the units and their
            // times must be right either way.
            if (skip_index == 0) {
                EXPECT_NEAR(static_cast<double>(demuxer.format(0).duration), file.time_of(file.frames.size()),
                            file.frame_ticks / 100);
            }
        }
    }
}

TEST(ElementaryAudio, SeeksToAFrameByItsTime) {
    const std::vector<AudioFile> files = audio_files();
    for (const AudioFile& file : std::span(files).first(2)) {
        MemoryFile input(file.data());
        for (const bool is_indexed : {false, true}) {
            SCOPED_TRACE(testing::Message() << file.name << (is_indexed ? ", indexed" : ""));
            Demuxer demuxer;
            ASSERT_EQ(demuxer.open(input), 0);
            if (is_indexed) {
                ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
            }
            const int32_t parser = demuxer.new_parser();
            Output output;
            ASSERT_EQ(demuxer.add(parser, output), 0);
            const size_t count = file.frames.size();
            // The targets run backwards, so each later seek has to return from the end of the
            // file: for 2298 frames they are 2010, 1149 and 5.
            for (const size_t frame : {count * 7 / 8, count / 2, size_t{5}}) {
                SCOPED_TRACE(testing::Message() << "frame " << frame);
                // The cast drops the fraction, so a target can lie just before its frame: frame 5
                // begins at 3,526,530.61 and is sought at 3,526,530. It must still be the first
                // unit out.
                mp2dmux_seek_settings seek{.parser = parser, .target_time = static_cast<int64_t>(file.time_of(frame))};
                ASSERT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek), 0);
                ASSERT_EQ(demuxer.push_all(parser), 0);
                // Taking the units out leaves the output empty for the next seek; otherwise its
                // units would be counted together with these.
                expect_frames(file, std::exchange(output.units, {}), frame);
            }
        }
    }
}

TEST(ElementaryAudio, IndexHasTheTimesOfTheFramesAlsoWhenItIsLoaded) {
    for (const AudioFile& file : audio_files()) {
        SCOPED_TRACE(file.name);
        MemoryFile input(file.data());
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(input), 0);
        ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
        // The index is saved once, from the demuxer that built it, and the second pass opens the
        // same input with those bytes.
        Fifo saved(Fifo::Role::sink);
        ASSERT_EQ(mp2DemuxSaveIndex(demuxer.instance(), &saved.stream), 0);
        for (const bool is_loaded : {false, true}) {
            SCOPED_TRACE(is_loaded ? "loaded" : "built");
            if (is_loaded) {
                // Closing drops the built index, so that what follows is answered from the stored
                // one.
                mp2DemuxClose(demuxer.instance());
                Fifo stored;
                stored.bytes = saved.bytes;
                ASSERT_EQ(demuxer.open(input, "input", &stored.stream), 0);
            }
            ASSERT_EQ(mp2DemuxGetIndexCount(demuxer.instance(), 0, 0), file.frames.size());
            std::vector<int64_t> times;
            for (uint32_t number = 0; number < file.frames.size(); ++number) {
                index_entry_struct entry{};
                ASSERT_EQ(mp2DemuxGetIndexEntry(demuxer.instance(), 0, 0, &entry, number), 0);
                times.push_back(entry.time);
            }
            expect_times(file, times);
            // Reading with an index in place must give the same units and times as reading without
            // one.
            expect_frames(file, demuxer.read({}));
            EXPECT_NEAR(static_cast<double>(demuxer.format(0).duration), file.time_of(file.frames.size()),
                        file.frame_ticks / 100);
        }
    }
}

}  // namespace
}  // namespace test
