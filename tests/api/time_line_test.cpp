// The units of a program lie on one time line: where its clock jumps, starts over or wraps, all its streams keep their
// PES times together, and a restart onto time already held moves them on together.
#include <gmock/gmock.h>

#include "tests/support/h264_writer.h"
#include "tests/support/pes_times.h"
#include "tests/support/recording.h"

namespace test {
namespace {

constexpr int64_t kSecond = 27'000'000;
constexpr int64_t kHour = 3600 * kSecond;

/// A stretch of a recording on a clock of its own.
struct Segment {
    /// Of its first picture and its first sound, as its stamps read.
    int64_t clock = 0;
    /// A whole number of 120 ms, so that pictures and sound end together.
    int64_t length = 0;
    /// What the time line adds to its stamps.
    int64_t shift = 0;
    bool has_sound = true;
    /// Its stamps are damaged, and the PCR goes on with the time line.
    bool is_damaged = false;
};

/// H.264 at 25 Hz in groups of an IDR picture and P pictures, each picture in a PES packet of its own with a PCR,
/// and Layer II sound at 48 kHz.
struct Recorder {
    int32_t group_length = 4;
    int32_t frames_per_packet = 12;
    /// Each segment's every `stamp_every`th picture from its first has a time stamp; with 0, only IDR pictures.
    int32_t stamp_every = 1;
};

/// The times due for each unit of a program's two streams, and their stamps as a host without an index sees them.
struct Due {
    std::vector<int64_t> video;
    std::vector<int64_t> audio;
    std::vector<int64_t> video_stamps;
    std::vector<int64_t> audio_stamps;
};

PesOptions stamp(int64_t time) {
    return {.pts = (time / 300 % Recording::kClockTurn + Recording::kClockTurn) % Recording::kClockTurn};
}

/// Writes the programs side by side, a group of pictures of each in turn.
class ProgramWriter {
public:
    ProgramWriter(const Recorder& recorder, TsWriter& ts, uint16_t pid, std::vector<Segment> segments)
        : recorder_(recorder), ts_(ts), video_pid_(pid), segments_(std::move(segments)) {
        Demuxer clip;
        clip.open(data_path("mpeg2_mp2.ts"));
        frame_ = clip.read({.stream_index = 1}).at(0).bytes;
    }

    /// False when every segment is written.
    bool add_group(Due& due) {
        if (segment_ == segments_.size()) return false;
        const Segment& segment = segments_[segment_];
        const int64_t pictures = segment.length / kFramePeriod;
        for (int32_t place = 0; place < recorder_.group_length && picture_ < pictures; ++place, ++picture_) {
            const int64_t time = segment.clock + picture_ * kFramePeriod;
            const Data unit = place == 0
                                  ? join({h264::delimiter(), h264::Sps{}.data(), h264::Pps{}.data(), h264::idr_slice()})
                                  : join({h264::delimiter(), h264::p_slice(static_cast<uint32_t>(place % 16))});
            const bool stamped = recorder_.stamp_every == 0 ? place == 0 : picture_ % recorder_.stamp_every == 0;
            const int64_t clock =
                ((time + (segment.is_damaged ? segment.shift : 0) - kSecond / 2) % kClockTurn + kClockTurn) %
                kClockTurn;
            ts_.unit(video_pid_, pes(0xE0, unit, stamped ? stamp(time) : PesOptions{}), {.pcr = clock});
            due.video.push_back(time + segment.shift);
            due.video_stamps.push_back(time);
        }
        // The sound goes along in packets of its own size, and the rest at the end of the segment.
        const int64_t end = segment.clock + segment.length;
        const int64_t written = picture_ == pictures ? end : segment.clock + picture_ * kFramePeriod;
        while (segment.has_sound && sound_ < written) {
            const int64_t frames = std::min<int64_t>(recorder_.frames_per_packet, (end - sound_) / kAudioFramePeriod);
            ts_.unit(video_pid_ + 1, pes(0xC0, repeat(frame_, static_cast<size_t>(frames)), stamp(sound_)));
            for (int64_t frame = 0; frame < frames; ++frame, sound_ += kAudioFramePeriod) {
                due.audio.push_back(sound_ + segment.shift);
                due.audio_stamps.push_back(sound_);
            }
        }
        if (picture_ == pictures) {
            picture_ = 0;
            if (++segment_ < segments_.size()) sound_ = segments_[segment_].clock;
        }
        return true;
    }

private:
    const Recorder& recorder_;
    TsWriter& ts_;
    uint16_t video_pid_;
    std::vector<Segment> segments_;
    Data frame_;
    size_t segment_ = 0;
    int64_t picture_ = 0;
    int64_t sound_ = segments_.empty() ? 0 : segments_.front().clock;
};

/// One program, or two side by side with clocks of their own.
Data record(const Recorder& recorder, const std::vector<std::vector<Segment>>& programs, std::vector<Due>& due) {
    TsWriter ts;
    std::vector<PatEntry> entries;
    for (uint16_t number = 1; number <= programs.size(); ++number)
        entries.push_back({number, uint16_t(0xFFF + number)});
    ts.sections(0, pat(entries));
    std::vector<ProgramWriter> writers;
    for (uint16_t number = 1; number <= programs.size(); ++number) {
        const auto pid = static_cast<uint16_t>(number * 0x100);
        std::vector<PmtEntry> streams = {{0x1B, pid, {}}};
        if (std::ranges::any_of(programs[number - 1], &Segment::has_sound))
            streams.push_back({0x03, static_cast<uint16_t>(pid + 1), {}});
        ts.sections(static_cast<uint16_t>(0xFFF + number), pmt(number, pid, streams));
        writers.emplace_back(recorder, ts, pid, programs[number - 1]);
    }
    due.assign(programs.size(), {});
    for (bool more = true; more;) {
        more = false;
        for (size_t number = 0; number < writers.size(); ++number) more |= writers[number].add_group(due[number]);
    }
    return ts.data();
}

/// Seeks a stream to a time, and gives the time of the first unit delivered after it.
int64_t first_time_after_seek(Demuxer& demuxer, int32_t program, int32_t stream, int64_t target) {
    const int32_t parser = demuxer.new_parser();
    Output output;
    EXPECT_EQ(demuxer.add(parser, output, {.program_index = program, .stream_index = stream}), 0);
    mp2dmux_seek_settings seek{
        .parser = parser, .program_index = program, .stream_index = stream, .target_time = target};
    if (mp2DemuxSeekTime(demuxer.instance(), &seek) != 0) return -1;
    while (output.units.empty() && mp2DemuxPush(demuxer.instance(), parser) > 0) {
    }
    return output.units.empty() ? -1 : int64_t{output.units.front().payload.pts};
}

struct Case {
    std::string name;
    std::vector<std::vector<Segment>> programs;
    Recorder recorder{};
};

/// Holds every way of timing the units, and seeks into the last segment of the first program: the video resumes at
/// the IDR picture before the target, the sound at the frame that holds it.
void expect_times(const Case& test) {
    SCOPED_TRACE(test.name);
    std::vector<Due> due;
    MemoryFile file(record(test.recorder, test.programs, due));
    for (int32_t program = 0; program < static_cast<int32_t>(due.size()); ++program) {
        expect_pes_times(from_memory(file), 0, due[program].video, 0, &due[program].video_stamps, program);
        if (!due[program].audio.empty())
            expect_pes_times(from_memory(file), 1, due[program].audio, 0, &due[program].audio_stamps, program);
    }

    Demuxer demuxer;
    demuxer.settings.index_in_use = 1;
    ASSERT_EQ(demuxer.open(file), 0);
    const Segment& last = test.programs[0].back();
    int64_t first_time = INT64_MAX;
    int64_t end = INT64_MIN;
    for (const Segment& segment : test.programs[0]) {
        first_time = std::min(first_time, segment.clock + segment.shift);
        end = std::max(end, segment.clock + segment.shift + segment.length);
    }
    EXPECT_EQ(int64_t{demuxer.format(0).first_pts}, first_time);
    EXPECT_EQ(int64_t{demuxer.format(0).duration}, end - first_time);
    const int64_t offset = last.length / 2 + kFramePeriod / 2;
    const int64_t target = last.clock + last.shift + offset;
    const int64_t group = test.recorder.group_length * kFramePeriod;
    EXPECT_EQ(first_time_after_seek(demuxer, 0, 0, target), last.clock + last.shift + offset / group * group);
    if (!due[0].audio.empty()) {
        EXPECT_EQ(first_time_after_seek(demuxer, 0, 1, target),
                  last.clock + last.shift + offset / kAudioFramePeriod * kAudioFramePeriod);
    }
    EXPECT_EQ(demuxer.host.errors, std::vector<std::string>{});
}

constexpr int64_t kStart = 1'480 * kSecond / 1000;
constexpr int64_t kPart = 6 * kSecond;
constexpr int64_t kFourSeconds = 3'960 * kSecond / 1000;
/// Groups of a second, and stamps only on their IDR pictures.
constexpr Recorder kSparse{.group_length = 25, .stamp_every = 0};

TEST(TimeLine, HoldsEveryStreamOfAProgramTogether) {
    constexpr int64_t kClip = 960 * kSecond / 1000;
    const Case cases[] = {
        // A short run of one stream's stamps that the other stream bears out is no damage.
        {"a pause of 2.52 s, then a clip",
         {{{kStart, 10'080 * kSecond / 1000}, {kStart + 12'600 * kSecond / 1000, kClip}}}},
        {"a jump of 1,000 s, then a clip", {{{kStart, kPart}, {kStart + kPart + 1000 * kSecond, kClip}}}},
        // Within a turn of the clock from a minute before the first stamp.
        {"a clip at 500 s, then 10 s at 1.44 s",
         {{{500 * kSecond, 840 * kSecond / 1000}, {1'440 * kSecond / 1000 + kClockTurn, 10'080 * kSecond / 1000}}}},
        {"three clips on clocks of their own",
         {{{300 * kSecond, 1'080 * kSecond / 1000},
           {7000 * kSecond, 2'400 * kSecond / 1000},
           {40 * kSecond + kClockTurn, kClip}}}},
        {"an insertion on a clock of its own", {{{kStart, kPart}, {5000 * kSecond, kClip}, {kStart + kPart, kPart}}}},
        {"a gap of 3 s in the sound, then three packets",
         {{{kStart, kPart},
           {kStart + kPart, 3 * kSecond, 0, false},
           {kStart + kPart + 3 * kSecond, 840 * kSecond / 1000}}}},
        {"two packets of sound, then a gap of 3 s",
         {{{kStart, 480 * kSecond / 1000},
           {kStart + 480 * kSecond / 1000, 3 * kSecond, 0, false},
           {kStart + 3'480 * kSecond / 1000, kPart}}}},
        {"a gap of 4 s in both, then 0.12 s",
         {{{kStart, 3'960 * kSecond / 1000}, {kStart + 7'960 * kSecond / 1000, 120 * kSecond / 1000}}}},
        {"stamps on IDR pictures only, and a jump back of 10 s past the clock's 0",
         {{{kStart, kPart}, {kStart + kPart - 10 * kSecond + kClockTurn, kFourSeconds}}},
         kSparse},
        // Where a program has no other stream, its clock decides.
        {"pictures alone, and a run of stamps that the clock follows",
         {{{kStart, kPart, 0, false}, {5000 * kSecond, kFourSeconds, 0, false}}},
         kSparse},
        // A jump goes on in the direction that the stamps read.
        {"two recordings joined, at 1.44 s and at 20 h", {{{1'440 * kSecond / 1000, kPart}, {20 * kHour, kPart}}}},
        {"a jump of 15 h", {{{kStart, kPart}, {kStart + kPart + 15 * kHour, kPart}}}},
        {"a jump back of 10 s past the clock's 0",
         {{{kStart, kPart}, {kStart + kPart - 10 * kSecond + kClockTurn, kPart}}}},
        // The first turn of the clock is each program's own.
        {"a program at 20 s beside one 10 s before a wrap",
         {{{kClockTurn - 10 * kSecond, kPart}}, {{20 * kSecond, kPart}}}},
        {"a program 10 s before a wrap beside one at 20 s",
         {{{20 * kSecond, kPart}}, {{kClockTurn - 10 * kSecond, kPart}}}},
        // A restart is judged against the end of the time that the units hold.
        {"stamps on IDR pictures only, and a restart 3 s back",
         {{{kStart, kPart}, {kStart + kPart - 3 * kSecond, kFourSeconds, 3 * kSecond}}},
         kSparse},
        {"stamps on every third picture, and a restart 2.04 s back",
         {{{kStart, 5'880 * kSecond / 1000}, {kStart + 3'840 * kSecond / 1000, kFourSeconds, 2'040 * kSecond / 1000}}},
         {.stamp_every = 3}},
    };
    for (const Case& test : cases) expect_times(test);
}

TEST(TimeLine, TakesARunOfStampsThatTheClockContradictsForDamage) {
    expect_times(
        {"pictures alone, and a run of damaged stamps",
         {{{kStart, kPart, 0, false}, {5000 * kSecond, kFourSeconds, kStart + kPart - 5000 * kSecond, false, true}}},
         kSparse});
}

}  // namespace
}  // namespace test
