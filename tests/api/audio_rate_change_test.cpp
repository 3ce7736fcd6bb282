// Elementary audio whose sample rate changes, as files joined end to end give it: each frame lasts its own samples at
// its own rate, whichever way the stream is read.
#include <gmock/gmock.h>

#include "tests/support/audio_writer.h"
#include "tests/support/demuxer.h"

namespace test {
namespace {

constexpr double kTicksPerSecond = 27'000'000;

constexpr double ticks_of(double samples, double rate) {
    return kTicksPerSecond * samples / rate;
}

/// Frames of one format, each lasting `frame_ticks`.
struct Part {
    std::vector<Data> frames;
    double frame_ticks;
};

struct JoinedAudio {
    const char* name;
    std::vector<Part> parts;
    /// As opened, positions tell times: every part has the bytes a second of the first, or the end shows that they
    /// change, so that Open builds an index.
    bool positions_tell_times;
};

/// The frames of all parts, each numbered in its middle so that no two are alike, and when each begins.
struct Listing {
    std::vector<Data> frames;
    std::vector<double> times;
    std::vector<double> durations;
    /// Of each part, the frame in its middle.
    std::vector<size_t> middles;
    double end = 0;

    Data data() const { return join(frames); }
};

Listing list(const JoinedAudio& audio) {
    Listing listing;
    for (const Part& part : audio.parts) {
        listing.middles.push_back(listing.frames.size() + part.frames.size() / 2);
        for (size_t in_part = 0; in_part < part.frames.size(); ++in_part) {
            const size_t number = listing.frames.size();
            Data frame = part.frames[in_part];
            frame[16] = static_cast<uint8_t>(number >> 8);
            frame[17] = static_cast<uint8_t>(number);
            listing.frames.push_back(std::move(frame));
            listing.times.push_back(listing.end + static_cast<double>(in_part) * part.frame_ticks);
            listing.durations.push_back(part.frame_ticks);
        }
        listing.end += static_cast<double>(part.frames.size()) * part.frame_ticks;
    }
    return listing;
}

std::vector<JoinedAudio> joined_audio() {
    const double mpeg1_at_48k = ticks_of(1152, 48'000);
    const double mpeg1_at_44k = ticks_of(1152, 44'100);
    const double mpeg1_at_32k = ticks_of(1152, 32'000);
    const double mpeg2_layer3_at_22k = ticks_of(576, 22'050);
    const double ac3_at_48k = ticks_of(1536, 48'000);
    const double ac3_at_44k = ticks_of(1536, 44'100);
    return {
        {"Layer II at 48, 44.1 and 48 kHz, 20 s each",
         {{std::vector<Data>(834, layer2_frame(0x55)), mpeg1_at_48k},
          {layer2_44k_frames(766), mpeg1_at_44k},
          {std::vector<Data>(834, layer2_frame(0x55)), mpeg1_at_48k}},
         true},
        {"Layer III at 44.1, 48 and 32 kHz, 10 s each",
         {{layer3_frames(383), mpeg1_at_44k},
          {layer3_48k_frames(417), mpeg1_at_48k},
          {layer3_32k_frames(278), mpeg1_at_32k}},
         true},
        {"Layer III at 48, 22.05 and 48 kHz, 1 s each",
         {{layer3_48k_frames(42), mpeg1_at_48k},
          {unpadded_layer3_frames(39), mpeg2_layer3_at_22k},
          {layer3_48k_frames(42), mpeg1_at_48k}},
         false},
        {"Layer III at 48, 22.05 and 48 kHz, 10 s each",
         {{layer3_48k_frames(417), mpeg1_at_48k},
          {unpadded_layer3_frames(383), mpeg2_layer3_at_22k},
          {layer3_48k_frames(417), mpeg1_at_48k}},
         false},
        {"Layer III at 48 and 32 kHz in frames of one size, 10 s each",
         {{padded_mpeg_audio_frames({0xFF, 0xFB, 0x74, 0x64}, 288, 417), mpeg1_at_48k},
          {padded_mpeg_audio_frames({0xFF, 0xFB, 0x58, 0x64}, 288, 278), mpeg1_at_32k}},
         true},
        {"AC-3 at 48 and 44.1 kHz, 20 s each",
         {{std::vector<Data>(625, ac3_frame()), ac3_at_48k}, {ac3_44k_frames(574), ac3_at_44k}},
         true},
    };
}

/// Times are whole ticks, cut from durations that have fractions.
constexpr double kTolerance = 1.001;

/// Holds the units to the frames from `first` on, and to their times.
void expect_frames(const Listing& listing, const std::vector<Unit>& units, size_t first = 0) {
    ASSERT_EQ(units.size(), listing.frames.size() - first);
    double largest_difference = 0;
    size_t worst = 0;
    for (size_t number = 0; number < units.size(); ++number) {
        ASSERT_EQ(units[number].bytes, listing.frames[first + number]) << "unit " << number;
        const double difference =
            std::abs(static_cast<double>(units[number].payload.pts) - listing.times[first + number]);
        if (difference > largest_difference) std::tie(largest_difference, worst) = std::pair(difference, number);
    }
    EXPECT_LE(largest_difference, kTolerance)
        << "frame " << first + worst << " at " << units[worst].payload.pts << " for " << listing.times[first + worst];
}

/// Without an index, a frame after a move is timed by its position, and from there on frame by frame.
void expect_counted_on(const Listing& listing, const std::vector<Unit>& units, size_t wanted) {
    ASSERT_FALSE(units.empty());
    const auto found = std::ranges::find(listing.frames, units.front().bytes);
    ASSERT_NE(found, listing.frames.end());
    const auto first = static_cast<size_t>(found - listing.frames.begin());
    EXPECT_LE(first, wanted);
    EXPECT_GE(first + 1, wanted);
    ASSERT_EQ(units.size(), listing.frames.size() - first);
    for (size_t number = 1; number < units.size(); ++number) {
        const auto step = static_cast<double>(units[number].payload.pts - units[number - 1].payload.pts);
        ASSERT_NEAR(step, listing.durations[first + number - 1], kTolerance) << "frame " << first + number;
    }
}

TEST(AudioRateChange, EachFrameLastsItsOwnSamplesAtItsOwnRate) {
    for (const JoinedAudio& audio : joined_audio()) {
        SCOPED_TRACE(audio.name);
        const Listing listing = list(audio);
        MemoryFile input(listing.data());
        for (const uint8_t skip_index : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "skip_index " << int{skip_index});
            Demuxer demuxer;
            demuxer.settings.skip_index = skip_index;
            ASSERT_EQ(demuxer.open(input), 0);
            expect_frames(listing, demuxer.read({}));
            if (skip_index == 0 && audio.positions_tell_times) {
                EXPECT_NEAR(static_cast<double>(demuxer.format(0).duration), listing.end, audio.parts[0].frame_ticks);
            }
        }

        Demuxer indexed;
        ASSERT_EQ(indexed.open(input), 0);
        ASSERT_EQ(mp2DemuxCreateIndex(indexed.instance()), 0);
        ASSERT_EQ(mp2DemuxGetIndexCount(indexed.instance(), 0, 0), listing.frames.size());
        for (uint32_t number = 0; number < listing.frames.size(); ++number) {
            index_entry_struct entry{};
            ASSERT_EQ(mp2DemuxGetIndexEntry(indexed.instance(), 0, 0, &entry, number), 0);
            ASSERT_NEAR(static_cast<double>(entry.time), listing.times[number], kTolerance) << "entry " << number;
        }
        expect_frames(listing, indexed.read({}));
        EXPECT_NEAR(static_cast<double>(indexed.format(0).duration), listing.end, audio.parts.size() * kTolerance);
    }
}

TEST(AudioRateChange, SeeksFindEachFrameAtItsTime) {
    for (const JoinedAudio& audio : joined_audio()) {
        const Listing listing = list(audio);
        MemoryFile input(listing.data());
        for (const bool is_indexed : {false, true}) {
            SCOPED_TRACE(testing::Message() << audio.name << (is_indexed ? ", indexed" : ""));
            Demuxer demuxer;
            ASSERT_EQ(demuxer.open(input), 0);
            if (is_indexed) {
                ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
            }
            const int32_t parser = demuxer.new_parser();
            Output output;
            ASSERT_EQ(demuxer.add(parser, output), 0);
            for (size_t part = audio.parts.size(); part-- > 0;) {
                const size_t wanted = listing.middles[part];
                SCOPED_TRACE(testing::Message() << "frame " << wanted);
                // Where only positions tell times, those that follow a change of the bit rate are out of reach.
                if (!is_indexed && !audio.positions_tell_times && part > 0) continue;
                mp2dmux_seek_settings seek{.parser = parser, .target_time = std::llround(listing.times[wanted]) + 1};
                ASSERT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek), 0);
                ASSERT_EQ(demuxer.push_all(parser), 0);
                if (is_indexed || part == 0) {
                    expect_frames(listing, output.units, wanted);
                } else {
                    expect_counted_on(listing, output.units, wanted);
                }
                output.units.clear();
            }
        }
    }
}

}  // namespace
}  // namespace test
