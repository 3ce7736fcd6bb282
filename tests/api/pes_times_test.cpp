// Every unit keeps the time of its PES packet, however the host takes it: with the default settings, under which Open
// may build an index, with an index built on request, saved and loaded again, and without any index.
#include <gmock/gmock.h>

#include "tests/support/bit_writer.h"
#include "tests/support/demuxer.h"
#include "tests/support/h264_writer.h"
#include "tests/support/pes_times.h"
#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"

namespace test {
namespace {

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

/// Groups of eight pictures at 25 frames a second, each picture in a PES packet of its own. A group begins with an IDR
/// picture and is a B pyramid: in the order of decoding its pictures are shown as 0, 4, 2, 1, 3, 7, 6, 5.
struct Pyramid {
    struct Picture {
        uint32_t shown;
        h264::SliceType type;
        bool reference;
    };
    static constexpr Picture kGroup[] = {{0, h264::kI, true},  {4, h264::kP, true},  {2, h264::kB, true},
                                         {1, h264::kB, false}, {3, h264::kB, false}, {7, h264::kP, true},
                                         {6, h264::kB, true},  {5, h264::kB, false}};
    static constexpr int64_t kPeriod = 1'080'000;

    h264::Sps sps{.fixed_frame_rate = false};
    int32_t group_count = 6;
    /// The pictures that a cut has taken from the start.
    int32_t cut = 0;
    /// Only every `stamp_every`th packet from the `first_stamp`th on has time stamps.
    int32_t stamp_every = 1;
    int32_t first_stamp = 0;

    /// The time at which each picture is shown, in the order of decoding.
    Data data(std::vector<int64_t>& times) const {
        using namespace h264;
        TsWriter ts;
        ts.program({{0x1B, 0x100, {}}});
        for (int32_t number = cut; number < group_count * 8; ++number) {
            const Picture& picture = kGroup[number % 8];
            uint32_t frame_num = 0;
            for (int32_t before = 0; before < number % 8; ++before) frame_num += kGroup[before].reference ? 1 : 0;
            const Slice slice{.type = picture.type,
                              .idr = number % 8 == 0,
                              .frame_num = frame_num,
                              // Of 4 bits: a step of 2 to a frame would let the count jump by more than the
                              // standard allows between two reference pictures.
                              .order_lsb = picture.shown,
                              .reference = picture.reference};
            const Data unit = number % 8 == 0 ? join({delimiter(), sps.data(), Pps{}.data(), slice.data()})
                                              : join({delimiter(), slice.data()});
            const int64_t shown = kFirstTime + (number / 8 * 8 + picture.shown) * kPeriod;
            const int64_t decoded = kFirstTime + (number - 2) * kPeriod;
            const int32_t packet = number - cut;
            const bool stamped = packet >= first_stamp && (packet - first_stamp) % stamp_every == 0;
            PesOptions options;
            if (stamped) options = {.pts = shown / 300, .dts = decoded / 300};
            ts.unit(0x100, pes(0xE0, unit, options), {.pcr = decoded - kPeriod});
            times.push_back(shown);
        }
        return ts.data();
    }
};

TEST(PesTimes, HoldAcrossABPyramid) {
    struct Case {
        std::string name;
        Pyramid pyramid;
    };
    const Case cases[] = {
        {"stamped throughout", {}},
        {"cut before a picture whose next is shown two frames later", {.cut = 3}},
        {"stamped on every third packet from the second", {.stamp_every = 3, .first_stamp = 1}},
        // A clock of 1 ms, which the VUI gives as a rate of 1,000 frames a second.
        {"with a VUI rate that the stamps refute", {.sps = {.time_scale = 2000, .fixed_frame_rate = false}}},
        {"with a VUI rate that every third stamp refutes",
         {.sps = {.time_scale = 2000, .fixed_frame_rate = false}, .stamp_every = 3, .first_stamp = 1}},
        // Shown as frames 0, 7, 10, 13, 19, 28, 30, 33, 40 and 47: no two stamps are a frame apart.
        {"with a VUI rate that every fifth stamp refutes",
         {.sps = {.time_scale = 2000, .fixed_frame_rate = false}, .stamp_every = 5}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<int64_t> times;
        MemoryFile file(test.pyramid.data(times));
        const auto lead_in = static_cast<size_t>((8 - test.pyramid.cut % 8) % 8);
        expect_pes_times(from_memory(file), 0, times, lead_in);

        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(file), 0);
        EXPECT_EQ(int64_t{demuxer.format(0).format_block->video.frame_period}, 400'000);
        EXPECT_EQ(int64_t{demuxer.format(0).duration}, static_cast<int64_t>(times.size() - lead_in) * Pyramid::kPeriod);
    }
}

TEST(PesTimes, TimeSeeksIntoAnUnstampedFirstGroupResumeAtItsIdrPicture) {
    for (const Pyramid& pyramid : {Pyramid{.first_stamp = 1}, Pyramid{.stamp_every = 3, .first_stamp = 1}}) {
        std::vector<int64_t> times;
        MemoryFile file(pyramid.data(times));
        Demuxer demuxer;
        demuxer.settings.skip_index = 1;
        ASSERT_EQ(demuxer.open(file), 0);
        EXPECT_EQ(int64_t{demuxer.format(0).first_pts}, kFirstTime);
        const int32_t parser = demuxer.new_parser();
        Output output;
        ASSERT_EQ(demuxer.add(parser, output, {}), 0);
        for (int64_t shown = 0; shown < 8; ++shown) {
            mp2dmux_seek_settings seek{.parser = parser, .target_time = kFirstTime + shown * Pyramid::kPeriod + 1};
            ASSERT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek), 0) << shown;
            output.units.clear();
            while (mp2DemuxPush(demuxer.instance(), parser) > 0) {
            }
            EXPECT_EQ(times_of(output.units), times) << shown;
        }
        EXPECT_EQ(demuxer.host.errors, std::vector<std::string>{});
    }
}

TEST(PesTimes, HoldForEachDtsFrameOfAPacket) {
    // The packets hold two frames of 512 samples at 48 kHz each.
    std::vector<int64_t> times;
    for (int64_t frame = 0; frame < 10; ++frame) times.push_back(126'000 * 300 + frame * 288'000);
    expect_pes_times(from_file(data_path("dts_pairs.m2ts")), 0, times);
}

/// Three groups of pictures, with Layer II audio at four frames to a PES packet that begins `lead` ticks before them.
Data audio_leading(int64_t lead, std::vector<int64_t>& audio_times) {
    Demuxer clip;
    EXPECT_EQ(clip.open(data_path("mpeg2_mp2.ts")), 0);
    const Data frame = clip.read({.stream_index = 1}).at(0).bytes;
    TsWriter ts;
    ts.program({{2, Recording::kVideoPid}, {3, Recording::kAudioPid}});
    Recording video(ts);
    int64_t audio_time = Recording::kFirstTime - lead;
    for (int64_t group = 1; group <= 3; ++group) {
        video.add_pictures();
        for (; audio_time < Recording::kFirstTime + group * 4 * kFramePeriod; audio_time += 4 * kAudioFramePeriod) {
            ts.unit(Recording::kAudioPid, pes(0xC0, repeat(frame, 4), {.pts = audio_time / 300}));
            for (int64_t number = 0; number < 4; ++number)
                audio_times.push_back(audio_time + number * kAudioFramePeriod - Recording::kFirstTime);
        }
    }
    return ts.data();
}

std::string as_text(const Data& data) {
    return {data.begin(), data.end()};
}

TEST(PesTimes, HoldBeforeTheStartOfAPlayList) {
    // The list's time begins with the first picture; its sound begins 5.33 ms before.
    std::vector<int64_t> times;
    const TempFolder folder;
    folder.write("clip.ts", as_text(audio_leading(144'000, times)));
    const std::string list = folder.write("list.mzl", "DZMP\nclip.ts;\n").string();
    expect_pes_times(from_file(list), 1, times);

    for (const bool builds_index : {false, true}) {
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(list), 0);
        EXPECT_EQ(int64_t{demuxer.format(1).first_pts}, -144'000);
        if (builds_index) {
            ASSERT_EQ(mp2DemuxCreateIndex(demuxer.instance()), 0);
        }
        const int32_t parser = demuxer.new_parser();
        Output output;
        ASSERT_EQ(demuxer.add(parser, output, {.stream_index = 1}), 0);
        for (const int64_t target : {int64_t{-144'000}, int64_t{0}, times.at(9)}) {
            mp2dmux_seek_settings seek{.parser = parser, .stream_index = 1, .target_time = target};
            ASSERT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek), 0) << target;
            output.units.clear();
            while (output.units.empty() && mp2DemuxPush(demuxer.instance(), parser) > 0) {
            }
            ASSERT_FALSE(output.units.empty());
            EXPECT_LE(int64_t{output.units.front().payload.pts}, target);
        }
        EXPECT_EQ(demuxer.host.errors, std::vector<std::string>{});
    }
}

/// The PES packets of one stream id in a transport stream, each at the first byte of its header.
std::vector<Data::iterator> pes_starts(Data& bytes, uint8_t stream_id) {
    const Data start = {0, 0, 1, stream_id};
    std::vector<Data::iterator> starts;
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), start.begin(), start.end())) != bytes.end(); ++at)
        starts.push_back(at);
    return starts;
}

int64_t read_stamp(Data::const_iterator field) {
    return (int64_t{field[0]} >> 1 & 7) << 30 | int64_t{field[1]} << 22 | (int64_t{field[2]} >> 1) << 15 |
           int64_t{field[3]} << 7 | int64_t{field[4]} >> 1;
}

/// Moves the PTS of a PES packet, which must have one and no DTS, by `ticks`.
void move_stamp(Data::iterator pes, int64_t ticks) {
    const int64_t stamp = (read_stamp(pes + 9) + ticks / 300) % Recording::kClockTurn;
    BitWriter moved;
    write_time(moved.bits(4, 2), stamp);
    std::ranges::copy(moved.data(), pes + 9);
}

/// Takes the PTS from a PES packet, leaving stuffing in its place.
void strip_stamp(Data::iterator pes) {
    pes[7] = 0;
    std::fill_n(pes + 9, 5, uint8_t{0xFF});
}

/// The times of a stream's units without an index, where every unit has a time stamp.
std::vector<int64_t> stamps_of(MemoryFile& file, int32_t stream) {
    Demuxer plain;
    plain.settings.skip_index = 1;
    EXPECT_EQ(plain.open(file), 0);
    return times_of(plain.read({.stream_index = stream}));
}

TEST(PesTimes, HoldWhereAShortRunOfStampsIsDamaged) {
    constexpr int64_t kHour = int64_t{3600} * 27'000'000;
    struct Damage {
        const char* name;
        uint8_t stream_id;
        std::vector<int> packets;
        /// Each packet moves an hour more than the one before, so that no two damaged stamps agree.
        bool each_its_own = false;
        int64_t first_time = Recording::kFirstTime;
    };
    // Half an hour before the clock wraps, a stamp moved by an hour lies after the wrap.
    constexpr int64_t kBeforeWrap = Recording::kClockTurn * 300 - kHour / 2;
    // Counted from the end where negative.
    const Damage cases[] = {
        {"two video packets mid-stream", 0xE0, {101, 102}},
        {"the last video packet", 0xE0, {-1}},
        {"the first video packet", 0xE0, {0}},
        {"the last two audio packets", 0xC0, {-2, -1}},
        {"two video packets mid-stream, each its own way", 0xE0, {101, 102}, true},
        {"three audio packets mid-stream, each its own way", 0xC0, {60, 61, 62}, true},
        {"the first video packet, half an hour before a wrap", 0xE0, {0}, false, kBeforeWrap},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        TsWriter ts;
        ts.program({{2, Recording::kVideoPid}, {3, Recording::kAudioPid}});
        Recording(ts, damage.first_time).add_groups(50);
        MemoryFile file(ts.data());
        const std::vector<int64_t> video = stamps_of(file, 0);
        const std::vector<int64_t> audio = stamps_of(file, 1);
        std::vector<Data::iterator> starts = pes_starts(file.bytes, damage.stream_id);
        for (size_t place = 0; place < damage.packets.size(); ++place) {
            const int packet = damage.packets[place];
            const auto hours = static_cast<int64_t>(damage.each_its_own ? place + 1 : 1);
            move_stamp(starts.at(packet < 0 ? starts.size() + packet : packet), hours * kHour);
        }
        const std::vector<int64_t> damaged_video = stamps_of(file, 0);
        const std::vector<int64_t> damaged_audio = stamps_of(file, 1);
        expect_pes_times(from_memory(file), 0, video, 0, &damaged_video);
        expect_pes_times(from_memory(file), 1, audio, 0, &damaged_audio);

        Demuxer demuxer;
        demuxer.settings.index_in_use = 1;
        ASSERT_EQ(demuxer.open(file), 0);
        EXPECT_EQ(int64_t{demuxer.format(0).duration}, 200 * kFramePeriod);
        EXPECT_EQ(int64_t{demuxer.format(1).duration}, audio.back() - audio.front() + kAudioFramePeriod);
    }
}

TEST(PesTimes, HoldWhereAnInsertionHasAClockOfItsOwn) {
    // 4.8 s, then 2.4 s stamped from 100 s, then 4.8 s that go on from the first.
    TsWriter ts;
    ts.program({{2, Recording::kVideoPid}, {3, Recording::kAudioPid}});
    Recording(ts, 0).add_groups(30);
    Recording(ts, int64_t{100} * 27'000'000).add_groups(15);
    Recording(ts, 30 * 4 * kFramePeriod).add_groups(30);
    MemoryFile file(ts.data());
    for (const int32_t stream : {0, 1}) expect_pes_times(from_memory(file), stream, stamps_of(file, stream));
}

TEST(PesTimes, MoveWhereTheClockStartsOverOnlyByWhatTheOverlapNeeds) {
    // 4.8 s from 0, then 4.8 s more from an earlier time: 120 pictures and 200 audio frames each.
    constexpr int64_t kPart = 30 * 4 * kFramePeriod;
    const std::pair<int64_t, int64_t> restarts[] = {{0, kPart}, {kPart / 2, kPart / 2}, {-kPart, 0}};
    for (const auto& [restart, shift] : restarts) {
        SCOPED_TRACE(restart);
        TsWriter ts;
        ts.program({{2, Recording::kVideoPid}, {3, Recording::kAudioPid}});
        Recording(ts, kPart).add_groups(30);
        Recording(ts, kPart + restart).add_groups(30);
        MemoryFile file(ts.data());
        for (const auto& [stream, part_size] : {std::pair(0, 120), std::pair(1, 200)}) {
            const std::vector<int64_t> stamps = stamps_of(file, stream);
            std::vector<int64_t> times = stamps;
            for (size_t at = part_size; at < times.size(); ++at) times[at] += shift;
            expect_pes_times(from_memory(file), stream, times, 0, &stamps);
        }
    }
}

/// Open groups of pictures, I B B P B B at 25 Hz, of which each B picture is shown before the anchor before it, and
/// Layer II audio from the time of the first B picture, at four frames to a PES packet that follows the pictures.
Data open_groups(int64_t first_time, int groups, std::vector<int64_t>& times, std::vector<int64_t>& audio_times) {
    Demuxer clip;
    EXPECT_EQ(clip.open(data_path("mpeg2_mp2.ts")), 0);
    const std::vector<Unit> pictures = clip.read({.stream_index = 0});
    const Data frame = clip.read({.stream_index = 1}).at(0).bytes;
    const auto stamp = [](int64_t time) {
        return PesOptions{.pts = (time + kClockTurn) / 300 % Recording::kClockTurn};
    };
    TsWriter ts;
    ts.program({{2, Recording::kVideoPid}, {3, Recording::kAudioPid}});
    int64_t audio_time = first_time;
    for (int group = 0; group < groups; ++group) {
        for (int number = 0; const int place : {2, 0, 1, 5, 3, 4}) {
            const Data& picture = pictures.at(number == 0 ? 0 : place % 3 == 2 ? 1 : 2).bytes;
            const int64_t time = first_time + (6 * group + place) * kFramePeriod;
            ts.unit(Recording::kVideoPid, pes(0xE0, picture, stamp(time)));
            times.push_back(time);
            ++number;
        }
        for (; audio_time < first_time + 6 * (group + 1) * kFramePeriod; audio_time += 4 * kAudioFramePeriod) {
            ts.unit(Recording::kAudioPid, pes(0xC0, repeat(frame, 4), stamp(audio_time)));
            for (int64_t number = 0; number < 4; ++number)
                audio_times.push_back(audio_time + number * kAudioFramePeriod);
        }
    }
    return ts.data();
}

TEST(PesTimes, HoldWhereTheFirstPicturesAreStampedJustBeforeAWrap) {
    // The first I picture is at 20 ms, the two B pictures before it and the sound at 60 and 20 ms before the wrap.
    std::vector<int64_t> times;
    std::vector<int64_t> audio_times;
    MemoryFile file(open_groups(-60 * 27'000, 40, times, audio_times));
    expect_pes_times(from_memory(file), 0, times);
    expect_pes_times(from_memory(file), 1, audio_times);

    Demuxer demuxer;
    demuxer.settings.index_in_use = 1;
    ASSERT_EQ(demuxer.open(file), 0);
    EXPECT_EQ(int64_t{demuxer.format(0).first_pts}, times.at(1));
    EXPECT_EQ(int64_t{demuxer.format(0).duration}, 240 * kFramePeriod);
    const int32_t parser = demuxer.new_parser();
    Output output;
    ASSERT_EQ(demuxer.add(parser, output), 0);
    for (const int seconds : {1, 5, 8}) {
        mp2dmux_seek_settings seek{.parser = parser, .target_time = times.at(1) + seconds * int64_t{27'000'000}};
        ASSERT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek), 0);
        // The last I picture shown before the target.
        const size_t group = (seconds * 25 - 2) / 6;
        EXPECT_EQ(int64_t{seek.result_time}, times.at(6 * group)) << seconds;
    }
}

TEST(PesTimes, HoldWhereMostPicturesHaveNoStamp) {
    // Video with a 5 s gap after 4 s keeps its time stamps only on every third PES packet, and the I picture after
    // the gap has none; the pictures between are timed by the stamps on both sides of them.
    TsWriter ts;
    ts.program({{2, Recording::kVideoPid}, {3, Recording::kAudioPid}});
    Recording(ts).add_groups(25);
    Recording(ts, kFirstTime + 9 * 27'000'000).add_groups(25);
    MemoryFile file(ts.data());
    const std::vector<int64_t> video = stamps_of(file, 0);
    const std::vector<int64_t> audio = stamps_of(file, 1);
    std::vector<Data::iterator> starts = pes_starts(file.bytes, 0xE0);
    for (size_t packet = 0; packet < starts.size(); ++packet)
        if (packet % 3 != 2) strip_stamp(starts[packet]);
    expect_pes_times(from_memory(file), 0, video);
    expect_pes_times(from_memory(file), 1, audio);

    Demuxer demuxer;
    demuxer.settings.index_in_use = 1;
    ASSERT_EQ(demuxer.open(file), 0);
    const int32_t parser = demuxer.new_parser();
    Output output;
    ASSERT_EQ(demuxer.add(parser, output), 0);
    mp2dmux_seek_settings seek{.parser = parser, .target_time = video.at(100 + 5)};
    ASSERT_EQ(mp2DemuxSeekTime(demuxer.instance(), &seek), 0);
    EXPECT_EQ(int64_t{seek.result_time}, video.at(104));
    while (output.units.empty() && mp2DemuxPush(demuxer.instance(), parser) > 0) {
    }
    ASSERT_FALSE(output.units.empty());
    EXPECT_EQ(int64_t{output.units.front().payload.pts}, video.at(104));
}

}  // namespace
}  // namespace test
