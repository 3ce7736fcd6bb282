#include "tests/api/splitter/rig.h"

namespace test::splitter {
namespace {

struct SplitStreaming : testing::Test {
    int32_t init(int32_t type = KV_SYSTEM_DETECT) {
        const mpgdmux_sm_init_settings settings{type, &input.stream};
        return mpegDemuxStreamModeInit(rig.create(), &settings);
    }

    int32_t add(uint32_t pid, uint32_t stream_id = 0, int32_t substream_id = 0) {
        const mpgdmux_sm_stream_settings settings{pid, stream_id, substream_id, &sink.stream};
        return mpegDemuxStreamModeAddStream(rig.create(), &settings);
    }

    static Data packets(uint8_t count) {
        TsWriter ts;
        for (uint8_t number = 1; number <= count; ++number) ts.unit(kVideoPid, pes(0xE0, {number}));
        return ts.data();
    }

    Sink sink;
    Fifo input;
    Rig rig{join({mpeg2_pack(), pes(0xE0, {1})})};
};

TEST_F(SplitStreaming, RefusesWhatDoesNotFitItsState) {
    EXPECT_EQ(init(5), 1);
    EXPECT_EQ(add(1), 1);
    EXPECT_EQ(rig.said(), "Invalid system_stream_type setting (5) / Not allowed in non streaming mode");
    ASSERT_TRUE(rig.open());
    EXPECT_EQ(init(), 1);
    EXPECT_EQ(rig.said(), "A file is already open");
    EXPECT_EQ(mpegDemuxStreamModeDone(rig.instance, 0), 0);

    ASSERT_EQ(init(), 0);
    EXPECT_EQ(init(), 1);
    EXPECT_FALSE(rig.open());
    EXPECT_EQ(rig.said(), "Not allowed in streaming mode / Not allowed in streaming mode");
    for (const mpgdmux_sm_stream_settings ids : {mpgdmux_sm_stream_settings{8192}, {0, 256}, {0, 0xBD, 256}}) {
        EXPECT_EQ(add(ids.pid, ids.stream_id, ids.substream_id), 1);
        EXPECT_EQ(rig.said(), "Invalid mpgdmux_sm_stream_settings paramater");
    }
    for (int count = 0; count < 64; ++count) EXPECT_EQ(add(0), 0);
    EXPECT_EQ(add(0), 1);
    EXPECT_EQ(rig.said(), "Maximum number of streams have already been added");
}

TEST_F(SplitStreaming, FailsOnUnknownBytesUntilTheyAreFlushed) {
    init();
    add(kVideoPid);
    EXPECT_EQ(input.announce(pattern(7)), 0);
    EXPECT_EQ(input.announce(pattern(1)), -1);
    EXPECT_EQ(mpegDemuxStreamModeFlush(rig.instance), 0);
    EXPECT_EQ(input.announce(join({{0x47}, pattern(222)})), 0);
    EXPECT_EQ(input.announce(pattern(1)), -1);
    EXPECT_EQ(mpegDemuxStreamModeFlush(rig.instance), 0);
    EXPECT_EQ(input.pending(), 0U);
    EXPECT_EQ(input.announce(packets(2)), 0);
    EXPECT_THAT(sink.joined(), ElementsAre(1));
}

TEST_F(SplitStreaming, KeepsTheLastTransportPacketUntilItEnds) {
    for (const uint32_t abort : {0U, 1U}) {
        sink.units.clear();
        init(KV_SYSTEM_TRANSPORT);
        EXPECT_EQ(input.announce(packets(2)), 0);
        add(kVideoPid);
        EXPECT_EQ(input.announce(packets(1)), 0);
        EXPECT_THAT(sink.joined(), ElementsAre(2));
        EXPECT_EQ(mpegDemuxStreamModeDone(rig.instance, abort), 0);
        EXPECT_EQ(sink.units.size(), 2 - abort);
        EXPECT_EQ(input.pending(), 188 * abort);
    }
}

TEST_F(SplitStreaming, StaysFailedAfterARefusalAndEndsAllTheSame) {
    init();
    add(kVideoPid);
    sink.capacity = 1;
    EXPECT_EQ(input.announce(packets(5)), -1);
    EXPECT_EQ(input.announce(packets(1)), -1);
    EXPECT_EQ(rig.said(), "Unable to copy 1 bytes to stream bufstream");
    mpegDemuxClose(rig.instance);
    EXPECT_EQ(rig.said(), "Unable to copy 1 bytes to stream bufstream");
}

TEST_F(SplitStreaming, FailsWhenTheHostLacksWhatItAnnounced) {
    init(KV_SYSTEM_ELEMENTARY);
    add(0);
    input.bytes = pattern(40);
    payload_info_struct announcement{.length = 100};
    EXPECT_EQ(input.stream.exchange_info(&input.stream, 0, KV_INFO_TIMING, &announcement, sizeof announcement), 0);
    EXPECT_EQ(input.stream.exchange_info(&input.stream, 0, KV_INFO_PAYLOAD, &announcement, sizeof announcement), -1);
    EXPECT_EQ(mpegDemuxStreamModeDone(rig.instance, 0), 0);
    EXPECT_EQ(sink.joined(), pattern(40));
}

TEST_F(SplitStreaming, LeavesACutPacketWithTheHostWhenItLacksWhatItAnnounced) {
    constexpr size_t kCut = 100;
    init(KV_SYSTEM_TRANSPORT);
    add(kVideoPid);
    const Data file = packets(5);
    input.bytes = slice(file, 0, 3 * 188 + kCut);
    payload_info_struct announcement{.length = static_cast<uint32_t>(file.size())};
    EXPECT_EQ(input.stream.exchange_info(&input.stream, 0, KV_INFO_PAYLOAD, &announcement, sizeof announcement), 0);
    EXPECT_EQ(input.read_offset % 188, 0U);
    EXPECT_THAT(sink.joined(), ElementsAre(1, 2, 3));

    input.bytes = file;
    announcement.length = 0;
    EXPECT_EQ(input.stream.exchange_info(&input.stream, 0, KV_INFO_PAYLOAD, &announcement, sizeof announcement), 0);
    EXPECT_EQ(mpegDemuxStreamModeDone(rig.instance, 0), 0);
    EXPECT_THAT(sink.joined(), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(SplitStreaming, SplitsSubstreamsOffByteByByte) {
    init();
    add(0, 0xBD, 0x81);
    add(0, 0xBF, 1);
    const Data file = join({mpeg2_pack(), dvd_audio_pes(0x80, pattern(400)), dvd_audio_pes(0x81, {9}), nav_packets()});
    for (const uint8_t byte : file) ASSERT_EQ(input.announce(Data{byte}), 0);
    ASSERT_THAT(sink.sizes(), ElementsAre(4, 1017));
    EXPECT_EQ(sink.units[0].bytes, from_hex("01 0001 09"));
}

}  // namespace
}  // namespace test::splitter
