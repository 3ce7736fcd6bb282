/*
 * Covers program streams from single headers up to whole packets. The first tests parse PES, pack,
 * system and map headers from prefixes and from copies with single bits flipped, telling a header
 * that needs more data from one that is invalid. The later ones run complete streams through
 * PSProcessor or, with pes_output set, through the parser manager. There the main question is
 * which start codes are real and which are payload.
 */
#include <gmock/gmock.h>

#include "spl/ps/parser.h"
#include "tests/support/hex.h"
#include "tests/support/manager_feed.h"
#include "tests/support/ps_writer.h"

namespace {

using namespace SPL_PS;
using namespace test;
using SPL_TS::Loop;
using testing::ElementsAre;

Data flipped(Data data, size_t offset, uint8_t bits) {
    data.at(offset) ^= bits;
    return data;
}

Data system_header() {
    // The first three bytes hold a rate of 25200 between two marker bits, in units of 50 bytes a
    // second: 25200 * 50 * 8 = 10,080,000 bit/s.
    return system_packet(0xBB, from_hex("80 C4 E1 04 E1 7F  E0 E0 E8  C0 C0 20"));
}

template <typename Header, typename... Context>
void expect_to_wait_until(size_t size, const Data& data, const Context&... context) {
    // Parses each prefix with a fresh header. Below the full size it has to ask for more data,
    // neither accepting nor refusing; at that size it has to be valid.
    for (size_t cut = 0; cut <= size; ++cut) {
        Header header;
        header.Parse(common::take(data, cut), context...);
        EXPECT_TRUE(cut == size ? header.IsValid() : header.NeedMoreData()) << cut;
    }
}

TEST(PsHeaders, WaitForTheirLastByte) {
    const Data map = program_stream_map({{2, 0xE0}});
    // Nine fixed bytes, ten of time stamps and three of stuffing make 22; the payload is not
    // needed.
    expect_to_wait_until<PSPesPacket>(22, pes(0xE0, filler(9), {.pts = 1, .dts = 1, .stuffing = 3}), true);
    expect_to_wait_until<PSPackHeader>(13, mpeg2_pack());
    // The list of streams states no count, so the header needs one byte beyond its own end to see
    // that no further stream follows.
    expect_to_wait_until<PSHdrSysPack>(system_header().size() + 1, join({system_header(), mpeg2_pack()}));
    expect_to_wait_until<PSMap>(map.size(), map);
}

TEST(PsHeaders, PesTimeStampCountsOnlyWithItsMarkers) {
    constexpr int64_t kPts = 0x1'2345'6789;
    const Data alone = pes(0xC0, {}, {.pts = kPts});
    const Data with_dts = pes(0xE0, {}, {.pts = kPts, .dts = 5});
    // Byte 9 starts the PTS with a four-bit prefix: 0010 when it is alone, 0011 with a DTS.
    // Flipping 0x10 swaps the two. A lone PTS with the prefix of a pair is refused, while the
    // reverse is let pass. A broken marker within the DTS, at byte 16, costs the PTS as well.
    const std::pair<Data, bool> cases[] = {
        {alone, true},
        {with_dts, true},
        {flipped(with_dts, 9, 0x10), true},
        {flipped(alone, 9, 0x10), false},
        {flipped(alone, 13, 1), false},
        {flipped(with_dts, 16, 1), false},
        {pes(0xC0, {}), false},
    };
    for (const auto& [packet, has_pts] : cases) {
        PSPesPacket header;
        // A bad time stamp does not make the packet invalid; it just leaves the time at 0.
        ASSERT_TRUE(header.Parse(packet, /*strict=*/true));
        EXPECT_EQ(header.HasValidPTS(), has_pts);
        EXPECT_EQ(header.GetPTS(), has_pts ? kPts : 0);
    }
}

TEST(PsHeaders, PesFormDependsOnTheStreamId) {
    PSPesPacket header;
    ASSERT_TRUE(header.Parse(pes(0xBD, {0x88}, {.pts = 0}), /*strict=*/true));
    EXPECT_EQ(header.substream_id, 0x88);
    // A packet of stream BF has no flags or times, so its payload begins right after the six bytes
    // of start code and length.
    ASSERT_TRUE(header.Parse(system_packet(0xBF, {1, 0xFF, 0xFF}), /*strict=*/true));
    EXPECT_EQ(header.substream_id, 1);
    EXPECT_EQ(header.GetHeaderSize(), 6U);
    EXPECT_FALSE(header.Parse(mpeg1_packet(0xC0, filler(300)), /*strict=*/true));
    EXPECT_FALSE(header.Parse(pes(0xFF, {}), /*strict=*/true));
}

TEST(PsHeaders, PackHeaderIsStrictAboutAllMarkersButOne) {
    // The clock is stored in groups of 3, 15 and 15 bits, and this value sets one bit in each, so
    // a group that is lost or shifted shows up.
    const Data pack = mpeg2_pack(0x1'0000'8001);
    PSPackHeader header;
    ASSERT_TRUE(header.Parse(flipped(pack, 8, 4)));
    EXPECT_EQ(header.system_clock_reference_base, 0x1'0000'8001);
    EXPECT_EQ(header.program_mux_rate, 25200U);
    // Marker bits after the clock's middle group, after its extension and after the mux rate, then
    // a pack of MPEG-1.
    for (const Data& bad : {flipped(pack, 6, 4), flipped(pack, 9, 1), flipped(pack, 12, 2), mpeg1_pack()}) {
        header.Parse(bad);
        EXPECT_TRUE(header.IsInvalid());
    }
}

TEST(PsHeaders, SystemHeaderListsItsStreams) {
    const Data data = join({system_header(), mpeg2_pack()});
    PSHdrSysPack header;
    ASSERT_TRUE(header.Parse(data));
    EXPECT_EQ(header.GetMaxBitRate(), 10'080'000U);
    ASSERT_EQ(header.streams.size(), 2U);
    EXPECT_EQ(header.streams[1].id, 0xC0);
    EXPECT_EQ(header.streams[1].buffer_size_bound, 32U);
    // The first breaks the two fixed bits before a buffer bound. In the second the bytes of FF
    // look like more streams, running past the length that the header states.
    for (const Data& bad : {flipped(data, 13, 0x40), join({system_header(), Data(100, 0xFF)})}) {
        header.Parse(bad);
        EXPECT_TRUE(header.IsInvalid());
    }
}

TEST(PsHeaders, MapNeedsItsCrcAndLengthsThatFit) {
    const Data data = program_stream_map({{2, 0xE0}, {0x81, 0xBD, registration("AC-3")}}, descriptor(9, {1}));
    PSMap map;
    ASSERT_TRUE(map.Parse(data));
    EXPECT_EQ(map.descriptors[Loop::first].GetTotalSize(), 3U);
    ASSERT_EQ(map.streams.size(), 2U);
    EXPECT_EQ(map.streams[1].id, 0xBD);
    // Four fixed bytes and a registration descriptor of six.
    EXPECT_EQ(map.streams[1].GetSize(), 10U);
    ASSERT_TRUE(map.Parse(program_stream_map({})));
    EXPECT_TRUE(map.streams.empty());

    const auto resealed = [&](size_t offset, uint8_t bits) {
        // Drops the old CRC and computes a new one over the changed bytes, so that a refusal is
        // due to the field and not to the checksum.
        return with_crc(flipped({data.begin(), data.end() - 4}, offset, bits));
    };
    // The first fails on its CRC. The next four have a bad marker and three lengths that overrun:
    // 3 becomes 67, 14 becomes 78 and 6 becomes 7. The last two state lengths just outside 10 to
    // 1018 and are refused at once, without waiting for data.
    for (const Data& bad : {flipped(data, 20, 1), resealed(7, 1), resealed(9, 0x40), resealed(14, 0x40),
                            resealed(22, 1), from_hex("000001BC 0009"), from_hex("000001BC 03FB")}) {
        map.Parse(bad);
        EXPECT_TRUE(map.IsInvalid()) << testing::PrintToString(bad);
    }
}

ManagerFeed::Settings pes_output(common::FormatCode code) {
    return {.pes_output = true, .format = {.format = code}};
}

/// Gathers each packet's payload.
struct PayloadListener : SPL::BaseNotify {
    // A header event opens a new payload and the others append to the latest one, so a header has
    // to come before any data.
    void Notify(const SPL::StreamStateHelper& source) override {
        const SPL::BaseEvent& event = source.GetCurrentEvent();
        if (event.GetState<E_PESStreamState>() == E_PESStreamState::pes_header) {
            payloads.emplace_back();
        } else {
            payloads.back().insert(payloads.back().end(), event.GetData().begin(), event.GetData().end());
        }
    }

    std::vector<Data> payloads;
};

TEST(PesStream, AnnouncesEveryPayloadByteOnceWhateverThePieces) {
    // The pack start code inside belongs to the video because the byte after it does not fit an
    // MPEG-2 pack. The two zeros at the end must stay payload too, although the real start code
    // that follows also begins with zeros.
    const Data video = join({start_code(0xB3), filler(9), start_code(0xBA), {0x21, 0, 0}});
    const Data nested = pes(0xE0, filler(3));
    const Data data =
        join({mpeg2_pack(), system_header(), program_stream_map({}), pes(0xE0, video, {.pts = 0, .unbounded = true}),
              mpeg2_pack(), pes(0xC0, nested), pes(0xE0, {}, {.unbounded = true}), system_packet(0xBF, filler(4))});
    for (size_t piece_size = 1; piece_size <= data.size(); ++piece_size) {
        PSProcessor processor;
        PayloadListener listener;
        processor.GetStream().AddListener(listener);
        // The processor is given the position of the first byte it has not consumed, and sees that
        // byte and those after it again.
        for (size_t consumed = 0, end = 0; end < data.size(); consumed += processor.GetConsumedBytes()) {
            end += piece_size;
            processor.Process(static_cast<int64_t>(consumed), common::take(data, end).subspan(consumed), false);
        }
        ASSERT_THAT(listener.payloads, ElementsAre(video, nested, Data{}, filler(4))) << piece_size;
    }
}

TEST(PesOutput, UnitsAreWholePacketsWithTheirOwnTimesInEveryFormat) {
    // Each packet carries a trap: an open length, a whole packet with its own time as payload, and
    // a system header start code with an impossible length behind the packet. None of them may
    // split a unit or change its time.
    const std::vector<Data> packets = {
        pes(0xE0, join({start_code(0xB3), filler(400)}), {.pts = 10, .unbounded = true}),
        pes(0xE0, pes(0xE0, filler(200), {.pts = 99})),
        join({pes(0xE0, filler(5), {.pts = 30, .dts = 20}), from_hex("000001BB FFFF")}),
        pes(0xE0, filler(50), {.pts = 40, .unbounded = true}),
    };
    using enum common::FormatCode;
    for (common::FormatCode code : {unknown, mpeg2_video, mpeg1_audio, dvd_lpcm, aes3_pcm, dvd_subpicture}) {
        for (size_t piece_size : {1, 5, 184, 1000}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(code) << " in pieces of " << piece_size);
            ManagerFeed feed(pes_output(code));
            feed.feed(join({filler(7), join(packets)}), piece_size);
            EXPECT_EQ(feed.lead_bytes, 7U);
            // Times of 90 kHz become 27 MHz, 10 * 300 = 3000. The second packet has no time of its
            // own, so it reports -1 and not the 99 inside it.
            ASSERT_THAT(feed.each(&FedUnit::pts), ElementsAre(3000, -1, 9000, 12000));
            for (size_t index = 0; index < packets.size(); ++index) EXPECT_EQ(feed.units[index].bytes, packets[index]);
        }
    }
}

TEST(PesOutput, ForgetsTheOpenPacketAtASeek) {
    ManagerFeed feed(pes_output(common::FormatCode::mpeg2_video));
    feed.put(common::take(pes(0xE0, filler(1000), {.pts = 1}), 100));
    feed.manager.Reset();
    feed.feed(repeat(pes(0xE0, filler(11)), 2));
    // Nine header bytes and eleven of payload. The 100 bytes from before the reset leave neither
    // data nor their time behind.
    EXPECT_THAT(feed.each(&FedUnit::size), ElementsAre(20, 20));
    EXPECT_THAT(feed.each(&FedUnit::pts), ElementsAre(-1, -1));
}

}  // namespace
