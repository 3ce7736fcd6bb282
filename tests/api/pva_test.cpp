// PVA files, as both families read them.
#include "tests/api/splitter/rig.h"
#include "tests/support/demuxer.h"
#include "tests/support/dvd_writer.h"

namespace test {
namespace {

using splitter::Sink;
using splitter::slice;

// Builds PVA recordings together with the data and times they should yield, then reads them
// through both demuxer families. Recording interleaves split audio packets with pictures and
// packets that carry nothing, and sends many of them twice, so a reader has to keep state per
// stream and drop repeats. The last test takes the repeat rule alone, at the edges of its counter
// range.
constexpr uint8_t kVideo = 1, kAudio = 2, kStart = 0x10;

/// MPEG-1 layer II at 48 kHz and 32 kbit/s, which lasts 2160.
Data audio_frame(int number) {
    // 32 kbit/s for 24 ms is 96 bytes: the 4 of the header and 92 of pattern.
    return join({{0xFF, 0xFD, 0x14, 0xC0}, splitter::pattern(92, number)});
}

struct Recording {
    /// Each audio PES packet comes in two parts, with a picture in two packets between them.
    explicit Recording(size_t audio_cut) {
        for (int number = 0; number < 3 * kFramesPerVobu; ++number) {
            const Data picture = picture_of({.name = 'p'}, number);
            const Data frames = join({audio_frame(2 * number), audio_frame(2 * number + 1)});
            video_times.push_back(9000 + number * kFramePeriod);
            // Two frames go into each packet, so its time moves on by 4320: 9000, 13320, 17640.
            audio_times.push_back(9000 + number * 2 * 2160);
            const Data packet = pes(0xC1, frames, {audio_times.back()});
            // The first packet is cut at byte 50 whatever audio_cut says; the later ones take the
            // cut under test.
            const size_t cut = number == 0 ? 50 : audio_cut;
            add(kAudio, kStart, slice(packet, 0, cut));
            // The time and the first 20 picture bytes go under the start flag, the rest follows
            // without it. The two parts together have to give the picture again.
            add(kVideo, kStart, BitWriter().u32(video_times.back()).bytes(slice(picture, 0, 20)).data());
            add(kVideo, 0, slice(picture, 20));
            // None of these has anything to deliver.
            add(kVideo, kStart, {0, 0});
            add(7, kStart, filler(10));
            add(kAudio, 0, slice(packet, cut));
            video += picture;
            audio += frames;
        }
    }

    /// Every packet whose counter lets that be known is sent twice.
    void add(uint8_t stream, uint8_t flags, const Data& payload) {
        // Each stream counts for itself in steps of 3, so neighbours differ and the byte wraps
        // from 255 to 2. A packet with counter 126 is sent twice, one with 129 once.
        const uint8_t counter = counters[stream] += 3;
        file += repeat(pva_packet(stream, counter, flags, payload), counter >= 1 && counter <= 127 ? 2 : 1);
    }

    std::map<uint8_t, uint8_t> counters;
    Data file, video, audio;
    std::vector<int64_t> video_times, audio_times;
};

TEST(Pva, AudioSurvivesTheVideoBetweenItsParts) {
    // A PES header with just a PTS has 6 + 3 + 5 = 14 bytes. The cuts fall after the start code,
    // inside the PTS, right behind the header and inside the first frame.
    for (const size_t audio_cut : {4, 11, 14, 100}) {
        SCOPED_TRACE(audio_cut);
        const Recording recording(audio_cut);
        MemoryFile file(recording.file);
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(file), 0);
        EXPECT_EQ(uint32_t{demuxer.file_info().system_stream_type}, uint32_t{KV_SYSTEM_PVA});
        EXPECT_EQ(int{demuxer.format(0).stream_id}, 0xC1);
        // The pid field reports the PVA stream number, while the stream id comes from the PES
        // header inside.
        EXPECT_EQ(uint32_t{demuxer.format(0).pid}, kAudio);
        EXPECT_EQ(int64_t{demuxer.format(1).duration}, 3 * kVobuDuration * 300);

        Output frames, pictures;
        const int32_t parser = demuxer.new_parser({.file_buffer_size = 100});
        ASSERT_EQ(demuxer.add(parser, frames) + demuxer.add(parser, pictures, {.stream_index = 1}), 0);
        EXPECT_EQ(demuxer.push_all(parser), 0);
        EXPECT_TRUE(frames.joined() == recording.audio);
        EXPECT_TRUE(pictures.joined() == recording.video);
        for (size_t number = 0; number < recording.video_times.size(); ++number) {
            EXPECT_EQ(pictures.units.at(number).payload.pts / 300, recording.video_times[number]);
            // This family delivers single frames, two per packet, so the frame with index 2 *
            // number is the one that carries the stamp.
            EXPECT_EQ(frames.units.at(2 * number).payload.pts / 300, recording.audio_times[number]);
        }

        splitter::Rig rig(recording.file);
        Sink audio, video;
        EXPECT_EQ(rig.attach({&audio, &video}).push_all(), 0);
        EXPECT_TRUE(audio.joined() == recording.audio);
        EXPECT_TRUE(video.joined() == recording.video);
        // The other family is expected to give one time per audio packet, not per frame.
        EXPECT_EQ(audio.times(), recording.audio_times);
        EXPECT_EQ(video.times(), recording.video_times);
    }
}

TEST(Pva, OnlyCountersFrom1To127MarkARepeatedPacket) {
    // The same packet is sent three times. Counters 0 and 128 let all three through, 1 and 127
    // only the first.
    for (const auto& [counter, pictures] : {std::pair<uint8_t, size_t>{0, 3}, {1, 1}, {127, 1}, {128, 3}}) {
        const Data packet = pva_packet(kVideo, counter, kStart, BitWriter().u32(0).bytes(picture_of({'p'}, 0)).data());
        splitter::Rig rig(repeat(packet, 3));
        Sink video;
        EXPECT_EQ(rig.attach({&video}).push_all(), 0);
        EXPECT_EQ(video.units.size(), pictures);

        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(rig.file), 0);
        EXPECT_EQ(uint32_t{demuxer.program_info().stream_count}, 1U);
        EXPECT_EQ(demuxer.read({}).size(), pictures);
    }
}

}  // namespace
}  // namespace test
