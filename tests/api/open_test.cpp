// What Open finds out by reading the streams: frame rates, pulldown, durations, and whether it takes an index.
#include <gtest/gtest.h>

#include "tests/support/audio_writer.h"
#include "tests/support/h264_writer.h"
#include "tests/support/j2k_writer.h"
#include "tests/support/recording.h"
#include "tests/support/temp_folder.h"

namespace test {
namespace {

// The name mixes characters of one UTF-16 unit with one beyond U+FFFF, which needs a surrogate
// pair.
TEST(Open, FindsAFileWhoseNameIsNotAscii) {
    const Data clip = read_file(data_path("mpeg2_mp2.ts"));
    const TempFolder folder;
    const std::u16string name =
        folder.write(u"caf\u00E9 \u65E5\U0001F3AC.ts", std::string(clip.begin(), clip.end())).u16string();
    // Declared after the folder, so it is destroyed first, while the folder still exists.
    Demuxer demuxer;
    ASSERT_EQ(mp2DemuxOpenW(demuxer.instance(), nullptr, reinterpret_cast<const uint16_t*>(name.c_str())), 0);
    EXPECT_EQ(demuxer.read({}).size(), 25U);
}

TEST(Open, TakesAFrameRateThatNoHeaderStatesFromTheTimeStamps) {
    TsWriter ts;
    ts.program({{33, 0x100}});
    // The stamps are 1800 ticks of 90 kHz apart, which is 20 ms: 200,000 in the 100 ns units of
    // frame_period and 540,000 in the 27 MHz ticks of the duration.
    for (int number = 0; number < 20; ++number)
        ts.unit(0x100, pes(0xBD, codestream(3, 0, 300 + number), {.pts = 90000 + 1800 * number}));
    MemoryFile file(ts.data());
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);

    const mp2dmux_stream_format_struct format = demuxer.format(0);
    EXPECT_EQ(uint32_t{format.format_code}, KV_FORMAT_JPEG2000);
    EXPECT_EQ(int64_t{format.format_block->video.frame_period}, 200'000);
    EXPECT_EQ(int64_t{format.format_block->video.display_frame_period}, 0);
    // Twenty stamps span only 19 periods; the last picture's own period is counted too.
    EXPECT_EQ(int64_t{format.duration}, 20 * 540'000);
    const std::vector<Unit> units = demuxer.read({});
    ASSERT_EQ(units.size(), 20U);
    for (size_t number = 0; number < units.size(); ++number)
        EXPECT_EQ(units[number].bytes, codestream(3, 0, 300 + number));
}

/// Makes MPEG-2 video claim 29.97 interlaced frames a second, of which every other repeats a field.
void add_pulldown(Data& video) {
    bool repeats = true;
    // Looks for start codes and changes single bits in place, so sizes and offsets stay as they
    // were. Stopping 8 bytes before the end keeps `at + 7` within the data.
    for (size_t at = 0; at + 8 < video.size(); ++at) {
        if (video[at] != 0 || video[at + 1] != 0 || video[at + 2] != 1) continue;
        // The upper four bits after an extension start code tell its kind: 1 is the sequence
        // extension, 8 the picture coding extension. Other start codes get 0 and match neither.
        const int extension = video[at + 3] == 0xB5 ? video[at + 4] >> 4 : 0;
        if (video[at + 3] == 0xB3) video[at + 7] = (video[at + 7] & 0xF0) | 4;          // frame_rate_code
        if (extension == 1) video[at + 5] &= 0xF7;                                      // progressive_sequence
        // The exchange runs only for picture coding extensions, so the flag alternates by picture,
        // starting with a repeat on the first.
        if (extension == 8 && std::exchange(repeats, !repeats)) video[at + 7] |= 0x02;  // repeat_first_field
    }
}

TEST(Open, FindsTheFilmBehindPulldown) {
    MemoryFile file(read_file(data_path("mpeg2.m2v")));
    add_pulldown(file.bytes);
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file), 0);

    const mp2dmux_video_format video = demuxer.format(0).format_block->video;
    // Two pictures last 3 + 2 = 5 fields, or 2.5 each, so the film period is 1.25 times the
    // display period: 333,667 becomes 417,083.
    EXPECT_EQ(int64_t{video.frame_period}, 417'083);
    EXPECT_EQ(int64_t{video.display_frame_period}, 333'667);
    EXPECT_NE(video.flags & KV_VIDEO_PULLDOWN, 0U);
    const std::vector<Unit> units = demuxer.read({});
    // A field lasts 450,450 ticks of 27 MHz, so the first picture takes three fields and the
    // second two.
    EXPECT_EQ(units.at(0).timing.end_time - units[0].timing.start_time, 1'351'350);
    EXPECT_EQ(units.at(1).timing.end_time - units[1].timing.start_time, 900'900);
}

TEST(Open, NeedsAnIndexOnlyWhereTheTimeStampsBreak) {
    for (const bool starts_over : {false, true}) {
        TsWriter ts;
        ts.program({{2, Recording::kVideoPid}, {3, Recording::kAudioPid}});
        Recording(ts).add_groups(60);
        // Sixty groups of four pictures make 240 frames, so the second part either follows on
        // without a gap or repeats the times of the first. The duration is 480 frames both ways,
        // as repeated times count again.
        Recording(ts, Recording::kFirstTime + (starts_over ? 0 : 240 * kFramePeriod)).add_groups(60);
        MemoryFile file(ts.data());
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(file), 0);

        EXPECT_EQ((demuxer.file_info().flags & KV_FILE_INDEXED) != 0, starts_over);
        EXPECT_EQ(int64_t{demuxer.format(0).first_pts}, Recording::kFirstTime);
        EXPECT_EQ(int64_t{demuxer.format(0).duration}, 480 * kFramePeriod);
    }
}

TEST(Open, IndexesMpegAudioOnlyWhenItsBitRateVaries) {
    // 1152 samples at 48 kHz last 24 ms, or 648,000 ticks.
    constexpr int64_t kFrames = 400, kFrameDuration = 1152 * 27'000'000LL / 48'000;
    // A Layer II frame has 144 * bit rate / sample rate bytes: 192 at 64 kbit/s and 384 at 128
    // kbit/s, of which the header takes 4.
    const Data at_64_kbit = join({{0xFF, 0xFD, 0x44, 0xC0}, Data(188, 0)});
    const Data at_128_kbit = join({{0xFF, 0xFD, 0x84, 0xC0}, Data(380, 0)});
    for (const bool varies : {false, true}) {
        // Both files hold 400 frames. Dividing the size of the varying one by its first frame's
        // 192 bytes would give 600, so its duration cannot come from the size.
        MemoryFile file(repeat(join({at_64_kbit, varies ? at_128_kbit : at_64_kbit}), kFrames / 2));
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(file), 0);

        EXPECT_EQ((demuxer.file_info().flags & KV_FILE_INDEXED) != 0, varies);
        EXPECT_EQ(int64_t{demuxer.format(0).duration}, kFrames * kFrameDuration);
    }
}

TEST(Open, CountsTheFramesOfAvcIntraByTheirSize) {
    using namespace h264;
    const Sps sps{.profile = 122, .constraints = 0x10, .level = 41, .chroma_format = 2, .bit_depth_minus8 = 2};
    Data frame = join({delimiter(), idr_slice()});
    // The filler cannot form a start code. Each frame is padded to the same size, so the file is
    // 512 bytes of parameter sets and then five equal frames.
    frame.resize(284'160, 0x55);
    for (const size_t missing : {0, 1}) {
        MemoryFile file(join({padded(join({sps.data(), Pps{}.data()}), 512), repeat(frame, 5)}));
        // One byte less and the size no longer fits a whole number of frames; Open then builds an
        // index and still finds five.
        file.bytes.resize(file.bytes.size() - missing);
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(file), 0);
        EXPECT_EQ((demuxer.file_info().flags & KV_FILE_INDEXED) != 0, missing != 0);
        EXPECT_EQ(int64_t{demuxer.format(0).duration}, 5 * kFramePeriod);
    }
}

TEST(Open, GuessesAFrameRateByThePicturesHeightAndThenNeedsAnIndex) {
    using namespace h264;
    // Cropping leaves 288 of the 480 lines.
    const Sps ntsc{.time_scale = 0};
    // For interlaced 4:2:0 video a vertical crop unit is four lines, so 48 units remove 192 of the
    // 480.
    const Sps pal{.frames_only = false, .crop = {0, 0, 0, 48}, .time_scale = 0};
    // With a time scale of 0 the SPS gives no usable rate: 480 lines are taken for 29.97 frames a
    // second and 288 lines for 25.
    for (const auto& [sps, period] : {std::pair(ntsc, 333'667), std::pair(pal, 400'000)}) {
        // The slice must agree with its SPS, since the field flag is in a slice header only where
        // the SPS allows fields.
        const Slice slice{.type = kI, .idr = true, .structure = sps.frames_only ? kProgressive : kFrame};
        MemoryFile file(repeat(join({delimiter(), sps.data(), Pps{}.data(), slice.data()}), 5));
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(file), 0);
        EXPECT_EQ(int64_t{demuxer.format(0).format_block->video.frame_period}, period);
        EXPECT_NE(demuxer.file_info().flags & KV_FILE_INDEXED, 0U);
    }
}

}  // namespace
}  // namespace test
