/*
 * Checks the calls made after opening: which arguments are refused and with what message, and how
 * parsers push, pull, seek, sleep and share an input. Most inputs are made of equal packs stamped
 * with their own number, so the time stamps in a sink tell which packs arrived and in what order.
 * Parsers are numbered from 1, and pushing goes on until the result is 0 at the end or negative on
 * failure. Two tests replace the rig's settings before the instance is created, to read a file on
 * disk or to go through the split-read callbacks.
 */
#include "tests/api/splitter/rig.h"
#include "tests/support/temp_folder.h"

namespace test::splitter {
namespace {

// Pack header, PES header with a time stamp (9 + 5 bytes), and payload: 128 bytes. Pack n
// therefore starts at n * 128.
constexpr int64_t kPackSize = 14 + 14 + 100;

/// Each pack has a video packet that is stamped with its number.
Data packs(int64_t count) {
    Data file;
    for (int64_t number = 0; number < count; ++number)
        file += join({mpeg2_pack(), pes(0xE0, pattern(100), {.pts = number})});
    return file;
}

TEST(SplitterCalls, RefuseBadArgumentsWithTheirMessages) {
    Rig rig(packs(1));
    // Reading the messages also clears them, so each check sees only what was said since the one
    // before. The calls must stay in this order, as many depend on the state left by earlier ones.
    const auto expect = [&](int32_t result, int32_t failure, const char* message) {
        EXPECT_EQ(result, failure) << message;
        EXPECT_EQ(rig.said(), message);
    };
    expect(mpegDemuxNew(&rig.host.callbacks, nullptr, nullptr) != nullptr, 0, "Invalid settings parameter");
    // Without an instance there is no host to tell, so the failure is silent.
    expect(mpegDemuxPush(nullptr, 1), -1, "");
    mpgdmux_instance_t* instance = rig.create();
    expect(mpegDemuxGetFileInfo(instance, nullptr), 1, "Invalid file_info_struct paramater");
    expect(rig.new_parser(), 0, "A file is not open");
    expect(rig.open(""), 0, "Invalid filename parameter");
    expect(rig.open(std::string(32768, 'a')), 0, "Unable to handle filename length");
    // 32767 characters is the longest name accepted; one more was refused just above.
    ASSERT_TRUE(rig.open(std::string(32767, 'a')));
    expect(rig.open(), 0, "A file is already open");

    stream_info_struct info;
    expect(mpegDemuxGetStreamInfo(instance, &info, 3, 0), 1, "Invalid program number 3, range is 0 .. 1");
    expect(mpegDemuxGetStreamInfo(instance, &info, 0, -1), 1, "Invalid stream number -1, range is 0 .. 1");
    // Parser 1 is invalid only because none has been created yet, so this has to come before the
    // next loop.
    for (const int32_t parser : {0, 1, 65}) expect(mpegDemuxPush(instance, parser), -1, "Invalid parser number");
    for (int32_t number = 1; number <= 64; ++number) EXPECT_EQ(rig.new_parser(), number);
    expect(rig.new_parser(), 0, "The maximum (64) number or parsers have been created");
    // A freed number is given out again, even though all 64 had been in use.
    mpegDemuxFreeParser(instance, 5);
    EXPECT_EQ(rig.new_parser(), 5);

    Sink sink;
    expect(rig.add(1, 1, sink), 0, "Invalid stream number, range is 0 .. 1");
    expect(mpegDemuxRemoveStream(instance, 1, nullptr), 1, "Invalid mpgdmux_stream_settings parameter");
    // The file is one pack long, so this is the first position behind its last byte.
    expect(mpegDemuxSeek(instance, 1, kPackSize), 1, "Invalid file position");
    expect(mpegDemuxUpdateFilesize(instance, 1, 0), 1, "Invalid 0 file size");
    expect(mpegDemuxCreateIndex(instance, 0), 1, "Not yet implemented");
    // Comes last, because parser 1 refuses to push or seek from here on.
    EXPECT_EQ(mpegDemuxSleepParser(instance, 1), 0);
    expect(mpegDemuxPush(instance, 1), -1, "Sleep mode is active");
    expect(mpegDemuxSeek(instance, 1, 0), 1, "Sleep mode is active");
}

TEST(SplitterParser, FailsForGoodOnlyWhenBytesAreRefused) {
    Sink sink;
    Rig rig(packs(4));
    // The sink refuses the description of a piece, not its bytes. That push fails without a
    // message, and the parser can go on afterwards.
    sink.answer = 1;
    EXPECT_EQ(rig.attach({&sink}).push_all(), -1);
    EXPECT_EQ(rig.said(), "");
    sink.answer = 0;
    sink.capacity = 2;
    EXPECT_EQ(rig.push_all(), -1);
    EXPECT_EQ(rig.said(), "Unable to copy 100 bytes to stream bufstream");
    // Lifting the limit does not help: once bytes have been refused, the parser keeps failing.
    sink.capacity.reset();
    EXPECT_EQ(rig.push_all(), -1);
    // The sink records a piece before it answers, so pack 0 counts although its description was
    // refused. Pack 1 follows once the answer is 0 again, and nothing arrives after the refused
    // bytes.
    EXPECT_THAT(sink.times(), ElementsAre(0, 1));
}

TEST(SplitterParser, PullsUpToTheStopPosition) {
    Sink sink(0);
    Rig rig(packs(4));
    rig.attach({&sink});
    // Looks up the callback at the time of the call. The sink's own one would answer 0 to
    // everything, so the -1 below shows that the splitter has put its own in place.
    const auto ask = [&](uint32_t id, void* record, uint32_t size) {
        return sink.stream.exchange_info(&sink.stream, 0, id, record, size);
    };
    payload_info_struct record{};
    // 255, the last byte of pack 1, so packs 0 and 1 are delivered and 2 and 3 are not.
    int64_t stop = 2 * kPackSize - 1;
    EXPECT_EQ(ask(KV_INFO_PAYLOAD, &record, 80), -1);
    EXPECT_EQ(ask(KV_INFO_STOP_POSITION, &stop, sizeof stop), 0);
    while (sink.pull()) {
    }
    EXPECT_THAT(sink.times(), ElementsAre(0, 1));
    EXPECT_EQ(ask(KV_INFO_PAYLOAD, &record, sizeof record), 0);
    EXPECT_EQ(std::tuple(+record.end_of_stream, +record.length, +record.pts), std::tuple(1, 0U, 0));
}

TEST(SplitterParser, RereadsAfterASeekOnlyWhenAsked) {
    for (const uint32_t rereads : {0U, 1U}) {
        Rig rig(packs(4));
        ASSERT_TRUE(rig.open());
        EXPECT_EQ(rig.push_all(rig.new_parser({.reread_after_seek = rereads})), 0);
        // Taken after the file has been read through, so that only the calls made by the seek are
        // counted: none without rereading, two with it.
        const size_t calls = rig.file.calls;
        EXPECT_EQ(mpegDemuxSeek(rig.instance, 1, kPackSize), 0);
        EXPECT_EQ(rig.file.calls - calls, 2 * rereads);
    }
}

TEST(SplitterParser, FollowsAFileThatHasGrown) {
    const TempFolder folder;
    const auto write = [&](const Data& data) {
        return folder.write(u"cl\u00EFp \u65E5.mpg", std::string(data.begin(), data.end()));
    };
    const std::u16string name = write(packs(1)).u16string();
    Sink sink;
    Rig rig;
    rig.settings = {};
    ASSERT_EQ(mpegDemuxOpenW(rig.create(), nullptr, reinterpret_cast<const uint16_t*>(name.c_str())), 0);
    rig.add(rig.new_parser(), 0, sink);
    EXPECT_EQ(rig.push_all(), 0);
    write(packs(3));
    // With the splitter reading the file itself, a size of 0 is accepted and the new size is
    // picked up. With the host's callbacks the same call is refused.
    EXPECT_EQ(mpegDemuxUpdateFilesize(rig.instance, 1, 0), 0);
    EXPECT_EQ(+rig.file_info().data_end, 3 * kPackSize);
    // Starts at pack 1, so pack 0 from the first pass is not delivered twice.
    EXPECT_EQ(mpegDemuxSeek(rig.instance, 1, kPackSize), 0);
    EXPECT_EQ(rig.push_all(), 0);
    EXPECT_THAT(sink.times(), ElementsAre(0, 1, 2));
}

TEST(SplitterParser, TakesTurnsWithOthersAtTheSplitReadInput) {
    const Data file = join({packs(20), mpeg2_pack(), pes(0xC0, {1})});
    Sink video, audio;
    Rig rig(file);
    MemoryFile replacement(file);
    // The split settings have no callbacks to open or close, so the test does both by hand.
    for (MemoryFile* input : {&rig.file, &replacement}) MemoryFile::open(input, "");
    rig.settings = {.split_read = 1,
                    .split_seek_callback = [](void* input, int64_t to) { return MemoryFile::seek(input, 0, to); },
                    .split_read_callback = [](void* input, uint8_t* buffer,
                                              uint32_t length) { return MemoryFile::read(input, 0, buffer, length); },
                    .split_context = &rig.file,
                    .external_file_size = rig.file.size()};
    ASSERT_EQ(mpegDemuxOpen(rig.create(), nullptr, nullptr), 0);
    rig.add(rig.new_parser(), 0, video);
    rig.add(rig.new_parser(), 1, audio);
    // Parser 1 stops partway while parser 2 reads the same input to its end. Parser 1 must then
    // carry on from its own place.
    EXPECT_GT(mpegDemuxPush(rig.instance, 1), 0);
    EXPECT_EQ(rig.push_all(2), 0);
    while (video.units.size() < 10) ASSERT_GT(mpegDemuxPush(rig.instance, 1), 0);
    EXPECT_EQ(mpegDemuxSetFirstSplitRead(rig.instance, 1, &replacement), 0);
    // Closed while parser 1 is only about halfway, so the remaining packs have to come from the
    // replacement, which holds the same bytes.
    MemoryFile::close(&rig.file, 0);
    EXPECT_EQ(rig.push_all(1), 0);
    MemoryFile::close(&replacement, 0);
    EXPECT_EQ(video.times().size(), 20U);
    EXPECT_TRUE(std::ranges::is_sorted(video.times()));
    EXPECT_THAT(audio.joined(), ElementsAre(1));
}

}  // namespace
}  // namespace test::splitter
