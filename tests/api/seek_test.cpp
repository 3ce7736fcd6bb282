/*
 * Exercises mp2DemuxSeekTime and mp2DemuxSeekPos on stored clips and on streams written in memory.
 * A Seeker first reads its stream to the end to learn which units exist; a test then seeks, reads
 * the rest and compares what arrives with the tail of that first reading. A reading stops at the
 * end of the file, so the next seek starts from there. Times are in 27 MHz units and are divided
 * by 300 on their way into a PES time stamp. Some tests repeat the same seeks without an index and
 * with one, and one test also loads the index from a saved copy.
 */
#include <gmock/gmock.h>

#include "tests/support/h264_writer.h"
#include "tests/support/recording.h"

namespace test {
namespace {

using testing::ElementsAre;

constexpr int64_t kFirstTime = Recording::kFirstTime;

// Relies on the order of the format codes: those below KV_FORMAT_MPEG1_AUDIO count as video.
bool is_video(const mp2dmux_stream_format_struct& format) {
    return format.format_code < KV_FORMAT_MPEG1_AUDIO;
}

/// A parser with one stream, and all that it delivers without a seek.
struct Seeker {
    // Reads the stream to its end before the test's first seek. The demuxer must outlive the
    // Seeker, because the destructor frees the parser through it.
    Seeker(Demuxer& owner, int32_t stream_index, uint32_t buffer_size = 0)
        : demuxer(owner), stream(stream_index), parser(owner.new_parser({.file_buffer_size = buffer_size})) {
        EXPECT_EQ(demuxer.add(parser, output, {.stream_index = stream}), 0);
        all = rest();
    }
    ~Seeker() { mp2DemuxFreeParser(demuxer.instance(), parser); }

    // Takes the settings by value and fills in the parser and the stream, so a caller names just
    // the fields it tests. The results are written into `answer`, where target_time() and
    // result_time() read them until the next seek replaces them.
    int32_t seek(mp2dmux_seek_settings question) {
        answer = question;
        answer.parser = parser;
        answer.stream_index = stream;
        return mp2DemuxSeekTime(demuxer.instance(), &answer);
    }
    int64_t target_time() const { return answer.target_time; }
    int64_t result_time() const { return answer.result_time; }

    // Empties `output.units` as it returns them, so a call yields just what was delivered since
    // the last one. With the parser at the end of the file it returns nothing.
    std::vector<Unit> rest() {
        EXPECT_EQ(demuxer.push_all(parser), 0);
        return std::exchange(output.units, {});
    }

    /// Video must resume at the last key frame that is not shown after the unit, and audio at the unit itself.
    void expect_seek_to(size_t wanted) {
        SCOPED_TRACE(testing::Message() << "stream " << stream << ", unit " << wanted);
        const int64_t time = all[wanted].payload.pts;
        size_t key = wanted;
        while (is_video(demuxer.format(stream)) &&
               ((all[key].payload.flags & KV_PAYLOAD_I_PICTURE) == 0 || all[key].payload.pts > time))
            --key;
        ASSERT_EQ(seek({.target_time = time}), 0);
        EXPECT_EQ(target_time(), time);
        // 300 units are one tick of the 90 kHz clock of PES time stamps, so the reported time may
        // differ by that much from the first reading. The first unit delivered has to carry the
        // reported time exactly.
        EXPECT_NEAR(static_cast<double>(result_time()), static_cast<double>(all[key].payload.pts), 300);
        const std::vector<Unit> units = rest();
        // The count shows that nothing is repeated or left out from the key unit on: with 20 units
        // and key 6, 14 must remain.
        ASSERT_EQ(units.size(), all.size() - key);
        EXPECT_EQ(units[0].bytes, all[key].bytes);
        EXPECT_EQ(int64_t{units[0].payload.pts}, result_time());
    }

    Demuxer& demuxer;
    int32_t stream;
    int32_t parser;
    Output output;
    std::vector<Unit> all;
    mp2dmux_seek_settings answer{};
};

/// Clips this short may need an index for their durations.
void open_without_index(Demuxer& demuxer, const char* clip) {
    ASSERT_EQ(demuxer.open(data_path(clip)), 0);
    mp2DemuxFreeIndex(demuxer.instance());
}

// The order in the program gives the stream indexes: the video of type 2 is stream 0 and the audio
// of type 3 is stream 1.
TsWriter two_streams() {
    TsWriter ts;
    ts.program({{2, Recording::kVideoPid}, {3, Recording::kAudioPid}});
    return ts;
}

// Takes a clip through three states whose order matters: no index, an index built in place, and
// that index saved and read back after a close. Each Seeker ends with its scope, so none holds a
// parser when the index is built or the demuxer is closed.
TEST(Seek, ReachesEveryUnitWithAndWithoutAnIndex) {
    // With whether the clip's units have times without an index.
    const std::pair<const char*, bool> clips[] = {
        {"mpeg2_mp2.ts", true}, {"mpeg2.m2v", true},    {"layer3.mp3", true},
        {"h264_aac.ts", true},  {"hevc_eac3.ts", true}, {"mpeg4_latm.ts", true},
        {"lpcm.m2ts", true},    {"h264.h264", false},   {"aac_main.aac", false},
    };
    for (const auto& [clip, has_times] : clips) {
        SCOPED_TRACE(clip);
        Demuxer demuxer;
        const auto seek_everywhere = [&](const char* index) {
            SCOPED_TRACE(index);
            for (int32_t stream = 0; stream < static_cast<int32_t>(demuxer.program_info().stream_count); ++stream) {
                Seeker seeker(demuxer, stream);
                for (size_t unit = seeker.all.size(); unit-- > 0;) seeker.expect_seek_to(unit);
            }
        };
        open_without_index(demuxer, clip);
        // The raw H.264 and AAC clips have no times at this point, so there is nothing to seek to
        // until the index supplies them.
        if (has_times) seek_everywhere("no index");
        ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
        seek_everywhere("built index");

        Fifo saved(Fifo::Role::sink);
        ASSERT_EQ(mp2DemuxSaveIndex(demuxer.instance(), &saved.stream), 0);
        mp2DemuxClose(demuxer.instance());
        // Saving wrote to a Fifo in the sink role, so the bytes go to a second one that the
        // demuxer can read from.
        Fifo stored;
        stored.bytes = saved.bytes;
        ASSERT_EQ(demuxer.open(data_path(clip), &stored.stream), 0);
        seek_everywhere("loaded index");
    }
}

TEST(Seek, FindsItsWayWhereTheBitRateMisleads) {
    TsWriter ts = two_streams();
    Recording recording(ts);
    recording.add_groups(40);
    recording.add_groups(20, 200);
    recording.add_groups(60);
    MemoryFile file(ts.data());
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);
    ASSERT_EQ(uint32_t{demuxer.file_info().flags}, 0);
    for (const uint32_t buffer_size : {0, 1}) {
        for (const int32_t stream : {0, 1}) {
            Seeker seeker(demuxer, stream, buffer_size);
            // 41 is one more than a multiple of the 4 pictures in a group, so the video units
            // tried take each place in a group in turn: 0, 41, 82 and 123 are places 0, 1, 2 and
            // 3.
            for (size_t unit = 0; unit < seeker.all.size(); unit += 41) seeker.expect_seek_to(unit);
        }
    }
}

TEST(Seek, GoesByTheTimesOfTheIndexAfterTheClockHasWrapped) {
    TsWriter ts = two_streams();
    // PES time stamps hold 33 bits, so in 27 MHz units they wrap at 300 * 2^33. The recording
    // starts 10 frame periods short of that and lasts 40, so the clock wraps a quarter of the way
    // in.
    Recording(ts, (int64_t{300} << 33) - 10 * kFramePeriod).add_groups(10);
    MemoryFile file(ts.data());
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    // Ten groups of 4 pictures make 40 periods. A plain difference between the last and the first
    // stamp would be negative here.
    EXPECT_EQ(int64_t{demuxer.format(0).duration}, 40 * kFramePeriod);
    for (const int32_t stream : {0, 1}) {
        Seeker seeker(demuxer, stream);
        for (size_t unit = 0; unit < seeker.all.size(); unit += 3) seeker.expect_seek_to(unit);
    }
}

TEST(Seek, GoesByTheTimeStampsOfTheIndexAcrossGaps) {
    for (const bool is_cut : {false, true}) {
        SCOPED_TRACE(is_cut ? "a cut last group" : "a gap");
        TsWriter ts = two_streams();
        Recording recording(ts);
        recording.add_groups(6);
        // Six groups are 24 pictures. The cut variant ends with 2 pictures of a seventh group. The
        // other goes on after a gap of 27'000'000 * 6 / 5 = 32'400'000 units, which is 1.2 seconds
        // or 30 pictures at 25 a second.
        if (is_cut) recording.add_pictures(2);
        if (!is_cut) Recording(ts, kFirstTime + 24 * kFramePeriod + 27'000'000 * 6 / 5).add_groups(6);
        MemoryFile file(ts.data());
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(file), 0);
        ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
        for (const int32_t stream : {0, 1}) {
            Seeker seeker(demuxer, stream);
            for (size_t unit = 0; unit < seeker.all.size(); ++unit) seeker.expect_seek_to(unit);
        }
        // Into the last picture, which a gap keeps from being counted from the first.
        Seeker seeker(demuxer, 0);
        int64_t last_time = 0;
        // The unit delivered last need not be the one shown last, so the latest time is searched
        // for.
        for (const Unit& unit : seeker.all) last_time = std::max(last_time, int64_t{unit.payload.pts});
        // One unit past its start still lies within the picture, so the target has to come back as
        // that start.
        EXPECT_EQ(seeker.seek({.target_time = last_time + 1}), 0);
        EXPECT_EQ(seeker.target_time(), last_time);
    }
}

/// H.264 at 25 frames a second in groups of an IDR picture and 49 P pictures, each in a PES packet of its own. The
/// packets before the `first_stamp`th have no time stamp.
Data h264_stamped_from(int32_t first_stamp) {
    constexpr int32_t kGroup = 50;
    TsWriter ts;
    ts.program({{0x1B, Recording::kVideoPid}});
    for (int32_t number = 0; number < 3 * kGroup; ++number) {
        // Picture 59 is the tenth of the second group: `in_group` is 9, which gives frame_num 9
        // and order_lsb 18 % 16 = 2.
        const auto in_group = static_cast<uint32_t>(number % kGroup);
        // Both counts take 4 bits, and wrap.
        const h264::Slice slice{.type = in_group == 0 ? h264::kI : h264::kP,
                                .idr = in_group == 0,
                                .frame_num = in_group % 16,
                                .order_lsb = 2 * in_group % 16};
        // The parameter sets go with each IDR picture, so decoding can begin at any of the three
        // groups.
        const Data picture = in_group == 0
                                 ? join({h264::delimiter(), h264::Sps{}.data(), h264::Pps{}.data(), slice.data()})
                                 : join({h264::delimiter(), slice.data()});
        const int64_t time = kFirstTime + number * kFramePeriod;
        // A PCR goes with each picture, one period ahead of its time, so pictures without a time
        // stamp still have a clock beside them.
        ts.unit(Recording::kVideoPid,
                pes(0xE0, picture, number >= first_stamp ? PesOptions{.pts = time / 300} : PesOptions{}),
                {.pcr = time - kFramePeriod});
    }
    return ts.data();
}

TEST(Seek, ResumesAtAKeyPictureWhereTheFirstPicturesHaveNoTimeStamp) {
    struct Case {
        int32_t first_stamp;
        /// Without an index: the first pictures that have a time, and the first key picture that has one.
        size_t first_timed = 0;
        size_t first_timed_key = 0;
    };
    // Pictures are written in the order they are shown, so a unit's number gives its due time
    // whether or not it was stamped.
    const auto due_time = [](size_t unit) { return kFirstTime + static_cast<int64_t>(unit) * kFramePeriod; };
    // Stamps from just over half a second on, from later in the first group, from within half a second after it, and
    // from later, where the IDR picture goes without a time.
    for (const Case& test : {Case{13}, Case{21}, Case{49}, Case{60}, Case{70, 63, 100}}) {
        MemoryFile file(h264_stamped_from(test.first_stamp));
        for (const bool is_indexed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "first stamp " << test.first_stamp << (is_indexed ? ", indexed" : ""));
            Demuxer demuxer;
            ASSERT_EQ(demuxer.open(file), 0);
            if (is_indexed) {
                ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
            } else {
                mp2DemuxFreeIndex(demuxer.instance());
            }
            Seeker seeker(demuxer, 0);
            ASSERT_EQ(seeker.all.size(), 150U);
            // The index gives times to the unstamped pictures back to the first, so both limits
            // drop to 0 and the strict check applies to every unit.
            const size_t first_timed = is_indexed ? 0 : test.first_timed;
            const size_t first_timed_key = is_indexed ? 0 : test.first_timed_key;
            for (size_t unit = 0; unit < seeker.all.size(); ++unit) {
                SCOPED_TRACE(testing::Message() << "unit " << unit);
                EXPECT_EQ(int64_t{seeker.all[unit].payload.pts}, unit < first_timed ? -1 : due_time(unit));
                // Below the limit the strict check would not do: it would stop at an IDR picture
                // whose time in the first reading is -1 and expect that as the result.
                if (unit >= first_timed_key) {
                    seeker.expect_seek_to(unit);
                    continue;
                }
                // Where no key picture before it has a time, a seek resumes at a key picture with its time, if at all.
                if (seeker.seek({.target_time = due_time(unit)}) != 0) continue;
                // With 100 of 150 units left, the seek landed at unit 50. If none were left,
                // `landed` would be 150 and at() would throw.
                const size_t landed = seeker.all.size() - seeker.rest().size();
                EXPECT_LE(landed, unit);
                EXPECT_NE(seeker.all.at(landed).payload.flags & KV_PAYLOAD_I_PICTURE, 0U) << "landed at " << landed;
                EXPECT_EQ(seeker.result_time(), due_time(landed)) << "landed at " << landed;
            }
        }
    }
}

TEST(Seek, SettlesOnAPictureForATimeBetweenTwo) {
    Demuxer demuxer;
    open_without_index(demuxer, "mpeg2.m2v");
    Seeker seeker(demuxer, 0);
    const auto picture_for = [&](int64_t time) {
        EXPECT_EQ(seeker.seek({.target_time = time}), 0);
        return seeker.target_time() / kFramePeriod;
    };
    // Without an index, 7.2 periods settle on picture 7 and 7.8 periods on picture 8, the nearer
    // one both times.
    EXPECT_EQ(picture_for(7 * kFramePeriod + kFramePeriod / 5), 7);
    EXPECT_EQ(picture_for(8 * kFramePeriod - kFramePeriod / 5), 8);
    EXPECT_EQ(picture_for(1), 0);
    EXPECT_EQ(seeker.result_time(), 0);

    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    // With the index a picture holds until just short of its successor: two units before picture 8
    // still give 7, but one unit before it gives 8.
    EXPECT_EQ(picture_for(8 * kFramePeriod - 2), 7);
    EXPECT_EQ(picture_for(8 * kFramePeriod - 1), 8);
    EXPECT_EQ(picture_for(19 * kFramePeriod + kFramePeriod / 3), 19);
    // Picture 19 is the last. 19.33 periods still settle on it, while 19.67 periods are refused
    // with 1, as is a time far past the end.
    EXPECT_EQ(seeker.seek({.target_time = 20 * kFramePeriod - kFramePeriod / 3}), 1);
    EXPECT_EQ(seeker.seek({.target_time = INT64_MAX}), 1);
}

TEST(Seek, StartsFurtherBackForAHigherOption) {
    Demuxer demuxer;
    open_without_index(demuxer, "h264_aac.ts");
    Seeker seeker(demuxer, 0);
    const int64_t first = demuxer.format(0).first_pts;
    // For picture 14, options 1 and 2 start at key picture 12 and option 3 at 6. Option 255 stops
    // at picture 0, the first there is.
    for (const auto& [option, key] : {std::pair{1, 12}, {2, 12}, {3, 6}, {255, 0}}) {
        ASSERT_EQ(seeker.seek({.target_time = first + 14 * kFramePeriod, .seek_option = static_cast<uint8_t>(option)}),
                  0);
        EXPECT_EQ(seeker.result_time(), first + key * kFramePeriod) << option;
        // The option moves where decoding starts; the picture asked for stays the same.
        EXPECT_EQ(seeker.target_time(), first + 14 * kFramePeriod);
    }
}

TEST(Seek, StepsBetweenKeyFramesWithoutMoving) {
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(data_path("mpeg2.m2v")), 0);
    Seeker seeker(demuxer, 0);
    // The Seeker has already read to the end, and the last checks of this test rely on its staying
    // there.
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    // The key frames are pictures 0, 6, 12 and 18.
    for (const auto& [from, next, previous] :
         {std::tuple{0, 6, 0}, {2, 6, 0}, {6, 12, 0}, {8, 12, 0}, {12, 18, 6}, {14, 18, 6}, {19, 19, 12}}) {
        // The next key frame comes back in target_time, the previous one in result_time. Previous
        // means the one before the key frame that the time belongs to: picture 8 belongs to 6 and
        // yields 0, while the first group yields 0 itself. Picture 19 has no later key frame, so
        // asking for the next gives 19 back.
        ASSERT_EQ(seeker.seek({.target_time = from * kFramePeriod, .next_key_frame = 1}), 0);
        EXPECT_EQ(seeker.target_time(), next * kFramePeriod) << from;
        ASSERT_EQ(seeker.seek({.target_time = from * kFramePeriod, .previous_key_frame = 1}), 0);
        EXPECT_EQ(seeker.result_time(), previous * kFramePeriod) << from;
    }
    // Past the last picture the request fails with 1, yet without a message. Nothing is left to
    // read, which shows that none of the requests moved the parser.
    EXPECT_EQ(seeker.seek({.target_time = 20 * kFramePeriod, .next_key_frame = 1}), 1);
    EXPECT_TRUE(seeker.rest().empty());
    EXPECT_TRUE(demuxer.host.errors.empty());
}

TEST(Seek, RefusesWhatItCannotDo) {
    Demuxer demuxer;
    open_without_index(demuxer, "mpeg2_mp2.ts");
    // Parsers are numbered in the order of their creation, so these three are 1, 2 and 3 in the
    // calls and cases below.
    const Seeker video(demuxer, 0);
    const Seeker audio(demuxer, 1);
    const Seeker sleeper(demuxer, 0);
    ASSERT_EQ(mp2DemuxSleepParser(demuxer.instance(), 3), 0);
    // The positional values are parser, program, stream and time. Stream 2 is out of range in this
    // clip of two streams, while stream 1 exists but was not added to parser 1. The key frame
    // requests are refused for want of an index, so the clip must be opened without one.
    const std::pair<mp2dmux_seek_settings, const char*> cases[] = {
        {{4}, "Invalid parser number for seek operation"},
        {{3}, "Sleep mode is active"},
        {{1, -1}, "Invalid program index for seek operation"},
        {{1, 0, 2}, "Invalid stream index for seek operation"},
        {{1, 0, 1}, "Seek stream has not been added to the parser"},
        {{1, 0, 0, INT64_MIN}, "Invalid video seek time"},
        {{1, 0, 0, INT64_MAX}, "Invalid video seek time"},
        {{2, 0, 1, 0}, "Invalid audio seek time"},
        {{2, 0, 1, INT64_MAX}, "Invalid audio seek time"},
        {{.parser = 1, .next_key_frame = 1}, "Next key frame operation only supported if an index has been built"},
        {{.parser = 1, .previous_key_frame = 1},
         "Previous key frame operation only supported if an index has been built"},
        {{.parser = 2, .stream_index = 1, .previous_key_frame = 1},
         "Next key frame operation only supported for video streams"},
    };
    // Copies the settings because the call takes a pointer it can write through. Taking the errors
    // out each time ties a message to its own case.
    for (auto [settings, message] : cases) {
        EXPECT_EQ(mp2DemuxSeekTime(demuxer.instance(), &settings), 1);
        EXPECT_THAT(std::exchange(demuxer.host.errors, {}), ElementsAre(message));
    }
}

TEST(Seek, KnowsOnlyTheFirstTimeWithoutTheTailScan) {
    Demuxer demuxer;
    demuxer.settings.skip_tail_scan = 1;
    ASSERT_EQ(demuxer.open(data_path("mpeg2_mp2.ts")), 0);
    for (const int32_t stream : {0, 1}) {
        Seeker seeker(demuxer, stream);
        seeker.expect_seek_to(0);
        // With the tail unread, even the second unit's time is refused. The result is 2 here, not
        // the 1 that goes with the same messages in RefusesWhatItCannotDo.
        EXPECT_EQ(seeker.seek({.target_time = seeker.all[1].payload.pts}), 2);
    }
    EXPECT_THAT(demuxer.host.errors, ElementsAre("Invalid video seek time", "Invalid audio seek time"));
}

TEST(Seek, MovesToAPosition) {
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(data_path("mpeg2_mp2.ts")), 0);
    Seeker seeker(demuxer, 0);
    const int64_t size = demuxer.file_info().file_size;
    const auto move_to = [&](int64_t position) { return mp2DemuxSeekPos(demuxer.instance(), seeker.parser, position); };
    // 100 bytes before the packet of unit 10 lies earlier data, which the parser has to pass over
    // to begin with unit 10.
    EXPECT_EQ(move_to(seeker.all[10].payload.packet_position - 100), 0);
    EXPECT_EQ(listing(seeker.rest()), listing({seeker.all.begin() + 10, seeker.all.end()}));
    // The last byte is a valid position, but no unit can be found from it, so the result is 2.
    // Positions run from 0 to size - 1, and both neighbours of that range are refused with 1.
    EXPECT_EQ(move_to(size - 1), 2);
    EXPECT_TRUE(seeker.rest().empty());
    for (const int64_t position : {int64_t{-1}, size}) {
        EXPECT_EQ(move_to(position), 1);
        EXPECT_THAT(std::exchange(demuxer.host.errors, {}), ElementsAre("Invalid file position for seek operation"));
    }
}

TEST(Seek, DeliversNothingOfWhatItScans) {
    Demuxer demuxer;
    open_without_index(demuxer, "mpeg2_mp2.ts");
    Seeker seeker(demuxer, 0);
    // Added after the Seeker's first reading, so anything found in it before rest() could have
    // come from the seek alone.
    Output raw;
    ASSERT_EQ(demuxer.add(seeker.parser, raw, {.stream_index = 1, .unparsed = 1}), 0);
    ASSERT_EQ(seeker.seek({.target_time = seeker.all[10].payload.pts}), 0);
    EXPECT_TRUE(raw.units.empty());
    seeker.rest();
    ASSERT_FALSE(raw.units.empty());
    EXPECT_EQ(raw.units[0].payload.flags & KV_PAYLOAD_WHOLE_UNIT, 0);
}

TEST(Seek, ReadsToTheEndAfterASearchHasFailed) {
    Demuxer clip;
    ASSERT_EQ(clip.open(data_path("h264_aac.ts")), 0);
    // Without IDR pictures there is no key frame to be found.
    std::vector<Unit> pictures = clip.read({.stream_index = 0});
    pictures.resize(6);
    Data& key = pictures[0].bytes;
    const Data idr_slice{0, 0, 1, 0x65};
    // Turns the NAL unit from type 5, an IDR slice, into type 1 and keeps its reference bits: 0x65
    // & 0x1F is 5 and 0x61 & 0x1F is 1. The pattern has to occur in the picture, since back()
    // needs a range that is not empty.
    std::ranges::search(key, idr_slice).back() = 0x61;
    TsWriter ts;
    ts.program({{27, Recording::kVideoPid}});
    for (int64_t group = 0; group < 40; ++group)
        for (const Unit& unit : pictures)
            ts.unit(Recording::kVideoPid,
                    pes(0xE0, unit.bytes, {.pts = (unit.payload.pts + group * 6 * kFramePeriod) / 300}));

    MemoryFile file(ts.data());
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);
    Seeker seeker(demuxer, 0);
    const int64_t time = seeker.all.at(180).payload.pts;
    EXPECT_EQ(seeker.seek({.target_time = time}), 1);
    EXPECT_THAT(demuxer.host.errors, ElementsAre("Unable to find seek time"));
    // The failed search must not leave the parser where it gave up: the next reading delivers the
    // stream from its first unit.
    EXPECT_EQ(seeker.rest().size(), seeker.all.size());

    // The option lets I pictures do. The index counts back from them, and by default to its first entry.
    ASSERT_EQ(seeker.seek({.target_time = time, .seek_option = 1}), 0);
    EXPECT_EQ(seeker.result_time(), time);
    ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
    for (const auto& [option, unit] : {std::pair{0, 0}, {1, 180}, {3, 168}}) {
        ASSERT_EQ(seeker.seek({.target_time = time, .seek_option = static_cast<uint8_t>(option)}), 0);
        EXPECT_EQ(seeker.rest().size(), seeker.all.size() - unit) << option;
    }
}

TEST(Seek, TakesTablesToTheStartAndPrivateDataToAnEarlierUnit) {
    constexpr uint16_t kCuePid = 0x102;
    constexpr uint16_t kPrivatePid = 0x103;
    TsWriter ts;
    // Gives streams 0 to 3 in this order. Type 0x86 with the registration CUEI marks SCTE 35 cue
    // sections, which have no PES time stamps, and type 6 is private PES data.
    ts.program({{2, Recording::kVideoPid}, {3, Recording::kAudioPid}, {0x86, kCuePid}, {6, kPrivatePid}},
               registration("CUEI"));
    Recording recording(ts);
    for (int64_t group = 0; group < 60; ++group) {
        ts.sections(kCuePid, section(0xFC, 0, filler(20)));
        ts.unit(kPrivatePid, pes(0xBD, filler(50), {.pts = (kFirstTime + group * 4 * kFramePeriod) / 300}));
        recording.add_groups(1);
    }
    MemoryFile file(ts.data());
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);

    Seeker cues(demuxer, 2);
    // Sections have no times to search by, so 0 stands for the start and brings back all 60 of
    // them, while a time of 1 is refused.
    ASSERT_EQ(cues.seek({.target_time = 0}), 0);
    EXPECT_EQ(cues.rest().size(), 60);
    EXPECT_EQ(cues.seek({.target_time = 1}), 1);

    Seeker data(demuxer, 3);
    const int64_t time = kFirstTime + 160 * kFramePeriod;
    ASSERT_EQ(data.seek({.target_time = time}), 0);
    // Picture 160 has the time of private unit 40. The seek may settle on an earlier unit less
    // than 50 periods back, so units 28 to 40 are accepted.
    EXPECT_THAT(data.result_time(), testing::AllOf(testing::Gt(time - 50 * kFramePeriod), testing::Le(time)));
    EXPECT_EQ(int64_t{data.rest().at(0).payload.pts}, data.result_time());
    EXPECT_EQ(data.seek({.target_time = 0}), 1);
    EXPECT_THAT(demuxer.host.errors, ElementsAre("Invalid seek time for transport stream table streams, must be 0.",
                                                 "Invalid private seek time"));
}

}  // namespace
}  // namespace test
