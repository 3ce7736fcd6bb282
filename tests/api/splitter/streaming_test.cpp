/*
 * Feeds bytes to a splitter through a Fifo that plays the host, and compares the units that reach
 * a Sink, the return codes and the messages with what is due. A session runs in order: init with
 * the input stream, add streams, announce bytes, then flush, done or close. Announcements go
 * through the input stream's exchange_info, and units with a matching id go to the sink. The later
 * tests build transport streams that may begin inside a packet, and hold the pushed result against
 * the same bytes opened as a file.
 */
#include "tests/api/splitter/rig.h"

namespace test::splitter {
namespace {

// Both helpers call rig.create(), and the tests rely on an init and the adds after it reaching the
// same instance. The rig is declared last and so destroyed first, while the sink and the input
// whose streams it was given still exist.
struct SplitStreaming : testing::Test {
    int32_t init(int32_t type = KV_SYSTEM_DETECT) {
        const mpgdmux_sm_init_settings settings{type, &input.stream};
        return mpegDemuxStreamModeInit(rig.create(), &settings);
    }

    int32_t add(uint32_t pid, uint32_t stream_id = 0, int32_t substream_id = 0) {
        const mpgdmux_sm_stream_settings settings{pid, stream_id, substream_id, &sink.stream};
        return mpegDemuxStreamModeAddStream(rig.create(), &settings);
    }

    // Each unit carries one payload byte, its number, and fills one 188-byte packet. So packets(5)
    // is 940 bytes, and the sink's joined bytes read as the list of units delivered. No tables are
    // written; the tests select by PID.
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
    // Messages are handed over once, joined by slashes, so each check sees just those since the
    // one before.
    EXPECT_EQ(rig.said(), "Invalid system_stream_type setting (5) / Not allowed in non streaming mode");
    ASSERT_TRUE(rig.open());
    EXPECT_EQ(init(), 1);
    EXPECT_EQ(rig.said(), "A file is already open");
    // Done also ends a session that began with open: the init below succeeds where the one above
    // was refused.
    EXPECT_EQ(mpegDemuxStreamModeDone(rig.instance, 0), 0);

    ASSERT_EQ(init(), 0);
    EXPECT_EQ(init(), 1);
    EXPECT_FALSE(rig.open());
    EXPECT_EQ(rig.said(), "Not allowed in streaming mode / Not allowed in streaming mode");
    // Each set is one past a limit: a PID has 13 bits and ends at 8191, and the other two ids must
    // fit a byte. Refused sets take none of the 64 places filled next.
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
    // Seven unknown bytes are still waited on, and the eighth fails. With a sync byte in front, 1
    // + 222 = 223 bytes are waited on, and the 224th fails. The flush between them clears the
    // failure along with the bytes.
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
        // No stream is added yet, so unit 1 goes to nobody. Unit 2 is still held, and reaches the
        // stream added afterwards once the next announcement begins a new unit.
        EXPECT_EQ(input.announce(packets(2)), 0);
        add(kVideoPid);
        EXPECT_EQ(input.announce(packets(1)), 0);
        EXPECT_THAT(sink.joined(), ElementsAre(2));
        EXPECT_EQ(mpegDemuxStreamModeDone(rig.instance, abort), 0);
        // Without an abort, done delivers the held unit, which makes two and empties the input.
        // With an abort the unit is dropped, which leaves one, and its 188 bytes stay unread in
        // the Fifo.
        EXPECT_EQ(sink.units.size(), 2 - abort);
        EXPECT_EQ(input.pending(), 188 * abort);
    }
}

TEST_F(SplitStreaming, StaysFailedAfterARefusalAndEndsAllTheSame) {
    init();
    add(kVideoPid);
    sink.capacity = 1;
    EXPECT_EQ(input.announce(packets(5)), -1);
    // This call fails without trying the sink again, so two failed calls leave one message.
    EXPECT_EQ(input.announce(packets(1)), -1);
    EXPECT_EQ(rig.said(), "Unable to copy 1 bytes to stream bufstream");
    // Closing tries to deliver what is held, is refused again and so repeats the message.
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

    // The read offset stays while the bytes grow from 664 to the full 940. The first announcement
    // already counted all 940, so a length of 0 is enough to have the rest taken up.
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
    // The substream number is not delivered: the first unit is the three header bytes after 0x81
    // and the payload byte 9. Substream 0x80 was not added, so its 400 bytes leave no unit.
    ASSERT_THAT(sink.sizes(), ElementsAre(4, 1017));
    EXPECT_EQ(sink.units[0].bytes, from_hex("01 0001 09"));
}

/// A stream of the given packet size, joined at some byte as a live input is.
struct JoinedStream {
    const char* name;
    size_t packet_size;
    /// The bytes that are missing before the first.
    size_t cut;
    /// The first parity byte of a 204-byte packet, which may look like a sync byte.
    std::optional<uint8_t> parity;
    /// The high byte of every time code in front of a 192-byte packet, which changes slowly.
    std::optional<uint8_t> timecode;
};

[[maybe_unused]] void PrintTo(const JoinedStream& row, std::ostream* out) {
    *out << row.name;
}

/// One line for each piece: its size, time, packet position and flags, and a checksum of its bytes.
std::string listing_of(const Sink& sink) {
    std::string listing;
    for (const Unit& unit : sink.units) {
        // std::hash need not agree between runs, so listings are compared with each other and not
        // with stored text.
        const std::string_view bytes(reinterpret_cast<const char*>(unit.bytes.data()), unit.bytes.size());
        listing += std::to_string(unit.bytes.size()) + ' ' + std::to_string(unit.payload.pts) + ' ' +
                   std::to_string(unit.payload.packet_position) + ' ' + std::to_string(unit.payload.flags) + ' ' +
                   std::to_string(std::hash<std::string_view>{}(bytes) % 1000000) + '\n';
    }
    return listing;
}

constexpr size_t kRounds = 8;

Data video_in_round(size_t round) {
    return pattern(500 + 700 * round, round);
}

Data video_of_joined_stream() {
    Data video;
    for (size_t round = 0; round < kRounds; ++round) video += video_in_round(round);
    return video;
}

/// Tables come round as they do on air, so that a stream can be joined anywhere.
Data joined_stream(const JoinedStream& row) {
    constexpr size_t kParityPacketSize = 204;
    const bool has_parity = row.packet_size == kParityPacketSize;
    TsWriter ts(has_parity ? 188 : row.packet_size);
    for (size_t round = 0; round < kRounds; ++round) {
        ts.program({{2, kVideoPid}, {3, kAudioPid}});
        ts.unit(kAudioPid, pes(0xC0, pattern(300, round)));
        ts.unit(kVideoPid, pes(0xE0, video_in_round(round), {.pts = static_cast<int64_t>(3600 * round)}));
    }
    Data data = has_parity ? with_parity(ts.data()) : ts.data();
    // Only the first packet is changed. Sync bytes then seem to stand at 0 and 188, as with
    // 188-byte packets, while the true second one is at 204.
    if (row.parity) data[188] = *row.parity;
    for (size_t at = 0; row.timecode && at < data.size(); at += row.packet_size) data[at] = *row.timecode;
    // The cut comes last, so the positions above count from a whole packet. A cut of 4 takes the
    // time code off a 192-byte packet and leaves its sync byte in front.
    return slice(data, row.cut);
}

struct SplitJoinedStreams : testing::TestWithParam<JoinedStream> {};

INSTANTIATE_TEST_SUITE_P(All, SplitJoinedStreams,
                         testing::Values(JoinedStream{"ts188_cut", 188, 100}, JoinedStream{"ts204_cut", 204, 100},
                                         JoinedStream{"m2ts_at_sync_byte", 192, 4},
                                         JoinedStream{"ts204_parity_like_sync", 204, 0, 0x47},
                                         JoinedStream{"ts204_cut_parity_like_sync", 204, 100, 0x47},
                                         JoinedStream{"m2ts_timecode_like_sync", 192, 0, {}, 0x47},
                                         JoinedStream{"m2ts_cut_timecode_like_sync", 192, 100, {}, 0x47}),
                         [](const auto& row) { return row.param.name; });

TEST_P(SplitJoinedStreams, PushedInputFindsThePacketsWhereverItBegins) {
    const Data file = joined_stream(GetParam());
    Sink from_file;
    Rig rig(file);
    ASSERT_TRUE(rig.open());
    EXPECT_EQ(rig.file_info().ts_packet_size, static_cast<int32_t>(GetParam().packet_size));
    ASSERT_EQ(rig.new_parser(), 1);
    ASSERT_TRUE(rig.add(1, 0, from_file));
    ASSERT_EQ(rig.push_all(), 0);
    // A cut costs tables only.
    EXPECT_EQ(from_file.joined(), video_of_joined_stream());

    for (const size_t piece : {1U, 188U, 4096U}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        Sink sink;
        Fifo input;
        Rig pushed;
        const mpgdmux_sm_init_settings init{KV_SYSTEM_DETECT, &input.stream};
        ASSERT_EQ(mpegDemuxStreamModeInit(pushed.create(), &init), 0);
        const mpgdmux_sm_stream_settings ids{kVideoPid, 0, 0, &sink.stream};
        ASSERT_EQ(mpegDemuxStreamModeAddStream(pushed.instance, &ids), 0);
        for (size_t at = 0; at < file.size(); at += piece) {
            const int32_t answer = input.announce(slice(file, at, at + piece));
            // Until the bytes show the sync bytes of six packets, they may not be known for a stream.
            if (at + piece >= 7 * 204) {
                ASSERT_EQ(answer, 0) << at;
            }
        }
        EXPECT_EQ(mpegDemuxStreamModeDone(pushed.instance, 0), 0);
        // Listings hold packet positions and times, so pushing must count and time as reading the
        // file does.
        EXPECT_EQ(listing_of(sink), listing_of(from_file));
    }
}

}  // namespace
}  // namespace test::splitter
