// System and program streams that no encoder here writes: late clocks, damaged headers, maps and bare packets.
#include <gmock/gmock.h>

#include "tests/support/audio_writer.h"
#include "tests/support/demuxer.h"
#include "tests/support/ps_writer.h"

namespace test {
namespace {

using testing::ElementsAre;

// Feeds hand-built system and program streams to the demuxer from memory and checks which packets
// come out, with which bytes, times and positions. The Packs fixture opens its bytes without an
// index and reads payloads unparsed, so that they can be compared with what went in; the later
// tests set up a Demuxer of their own, two of them under a .vob name. Stamps go in as 90 kHz ticks
// and are expected back multiplied by 300. Settings have to be made before open, and outputs and
// callbacks added to a parser before push_all.
constexpr int64_t kFrameTime = 2160;

class Packs : public testing::Test {
protected:
    // Returns void because ASSERT_EQ leaves the function with a plain return.
    void open(const Data& bytes) {
        file.bytes = bytes;
        demuxer.settings.skip_index = 1;
        ASSERT_EQ(demuxer.open(file), 0);
    }

    /// The payloads of the first stream, or with `pes_output` its packets.
    std::vector<Unit> pieces(uint8_t pes_output = 0) { return demuxer.read({.pes_output = pes_output, .unparsed = 1}); }

    // Declared ahead of the demuxer that reads from it, so it is destroyed after it.
    MemoryFile file;
    Demuxer demuxer;
};

TEST_F(Packs, Mpeg1TimesHaveAll33BitsBehindAnyFormOfHeader) {
    // This is 2^32 + 2^31 = 6442450944, which needs all 33 bits; cut to 32 bits it would come back
    // as 2147483648.
    constexpr int64_t kLate = int64_t{3} << 31;
    const Data std_buffer{0x40, 0x20};
    // Three header forms follow one another: stuffing before a PTS, a buffer size before PTS and
    // DTS, and no stamp at all. The padding packet and the MPEG-2 pack ahead of the third must not
    // disturb it.
    open(join({mpeg1_pack(kLate), mpeg1_packet(0xC0, layer2_frame(0), {.pts = kLate + kFrameTime, .stuffing = 16}),
               system_packet(0xC0, join({std_buffer, time_stamps({.pts = kLate + 2 * kFrameTime, .dts = kLate}),
                                         layer2_frame(1)})),
               system_packet(0xBE, filler(20)), mpeg2_pack(5), mpeg1_packet(0xC0, layer2_frame(2))}));
    EXPECT_EQ(uint32_t{demuxer.file_info().system_stream_type}, KV_SYSTEM_MPEG1);

    std::vector<int64_t> times;
    for (uint8_t number = 0; const Unit& piece : pieces()) {
        EXPECT_EQ(piece.bytes, layer2_frame(number++));
        // All three pieces keep the clock and position of the first pack; the MPEG-2 pack with
        // clock 5 changes neither.
        EXPECT_EQ(int64_t{piece.timing.clock}, kLate * 300);
        EXPECT_EQ(int64_t{piece.payload.packet_position}, 0);
        times.push_back(int64_t{piece.payload.pts});
    }
    // A packet without a stamp reports -1, not a time worked out from the packet before.
    EXPECT_THAT(times, ElementsAre((kLate + kFrameTime) * 300, (kLate + 2 * kFrameTime) * 300, -1));
}

TEST_F(Packs, OnlyAnMpeg1HeaderThatBreaksAfterItsBufferSizeFailsThePush) {
    const Data sound = repeat(join({mpeg1_pack(), mpeg1_packet(0xC0, layer2_frame(1), {.pts = 9000})}), 4);
    // The first bad header breaks at once and is skipped. The second breaks after a valid buffer
    // size and ends the push.
    open(join({sound, system_packet(0xC0, {0x99, 0x99}), sound, system_packet(0xC0, {0x40, 0x20, 0x99}), sound}));
    const int32_t parser = demuxer.new_parser();
    Output output;
    ASSERT_EQ(demuxer.add(parser, output, {.unparsed = 1}), 0);
    EXPECT_EQ(demuxer.push_all(parser), -1);
    // Four sounds before each bad packet make 8; the last four are not reached.
    EXPECT_EQ(output.units.size(), 8U);
}

TEST_F(Packs, APacketWithADamagedHeaderGoesOnlyToAHostThatTakesPackets) {
    const Data sound = pes(0xC0, layer2_frame(1), {.pts = 9000});
    // An MPEG-2 PES header has to begin with the bits 10, and 0x0F begins with 00.
    const Data without_marker = system_packet(0xC0, {0x0F, 7, 7, 7});
    // The flags announce a PTS, which takes 5 bytes, but the header length leaves room for 3.
    const Data without_room_for_pts = system_packet(0xC0, {0x80, 0x80, 3, 7, 7, 7, 7, 7, 7});
    const Data without_length = pes(0xC0, layer2_frame(2), {.unbounded = true});
    open(join({mpeg2_pack(77, 3), sound, without_marker, without_room_for_pts, without_length, sound, sound}));

    const std::vector<Unit> payloads = pieces();
    // Just the three sound packets have a payload to give. The packet without a length is missing
    // from the packet output below as well.
    ASSERT_EQ(payloads.size(), 3U);
    EXPECT_EQ(int64_t{payloads[0].timing.clock}, 77 * 300);
    // The second payload has no pack of its own in front, so no clock is marked valid for it.
    EXPECT_EQ(payloads[1].timing.clock_valid, 0);
    Output packets;
    packets.units = pieces(/*pes_output=*/1);
    EXPECT_EQ(packets.joined(), join({sound, without_marker, without_room_for_pts, sound, sound}));
}

TEST_F(Packs, PesOutputSendsTheStartCodeAsAPieceOfItsOwn) {
    const Data pack = mpeg2_pack(77);
    const Data sound = pes(0xC0, layer2_frame(1), {.pts = 9000});
    open(repeat(join({pack, sound}), 2));
    const std::vector<Unit> units = pieces(/*pes_output=*/1);
    ASSERT_EQ(units.size(), 4U);
    for (size_t number = 0; number < units.size(); ++number) {
        SCOPED_TRACE(number);
        const bool is_start = number % 2 == 0;
        // Units come in pairs, so number / 2 counts the pack and packet groups already passed.
        // Units 2 and 3 belong to the second packet, which starts one group plus one pack into the
        // file.
        const auto position = static_cast<int64_t>((number / 2) * (pack.size() + sound.size()) + pack.size());
        // The start code is 00 00 01 C0, four bytes; the second piece begins with the packet
        // length.
        const auto split = sound.begin() + 4;
        EXPECT_EQ(units[number].bytes, is_start ? Data(sound.begin(), split) : Data(split, sound.end()));
        EXPECT_EQ(int64_t{units[number].payload.unit_position}, is_start ? position : position + 4);
        EXPECT_EQ((units[number].payload.flags & KV_PAYLOAD_START) != 0, is_start);
        EXPECT_EQ(units[number].timing.clock_valid, is_start ? 1 : 0);
        if (is_start) {
            EXPECT_EQ(int64_t{units[number].timing.clock}, 77 * 300);
        }
    }
}

TEST_F(Packs, TheMapGoesToTheCallbackOfItsStreamId) {
    const Data map = program_stream_map({{3, 0xC0}});
    open(repeat(join({mpeg2_pack(), map, pes(0xC0, layer2_frame(1), {.pts = 9000})}), 3));
    // The 16 bytes asked for are far less than one group of pack, map and packet, so the map has
    // to be put together over several reads.
    const int32_t parser = demuxer.new_parser({.file_buffer_size = 16});
    std::vector<Data> payloads;
    // A lambda without captures converts to the plain function pointer the interface takes; the
    // vector therefore comes in through context. The bytes are copied during the call.
    const auto take = [](void* context, const uint8_t* bytes, int32_t length) {
        static_cast<std::vector<Data>*>(context)->emplace_back(bytes, bytes + length);
    };
    // The pid field holds a stream id here, 0xBC for the program stream map.
    const mp2dmux_psi_callback_settings callback{parser, 0xBC, take, &payloads};
    ASSERT_EQ(mp2DemuxAddPSICallback(demuxer.instance(), &callback), 0);
    EXPECT_EQ(demuxer.push_all(parser), 0);
    // The callback gets what follows the start code and the length, 4 + 2 bytes.
    EXPECT_EQ(payloads, std::vector<Data>(3, Data(map.begin() + 6, map.end())));
}

TEST(ProgramStream, PesOutputKeepsTheSubstreamsApart) {
    // Both substreams share stream id 0xBD; the first payload byte alone tells them apart.
    const auto subpicture = [](uint8_t id) { return pes(0xBD, join({{id}, filler(50)}), {.pts = 9000}); };
    MemoryFile file(repeat(join({mpeg2_pack(), subpicture(0x20), mpeg2_pack(), subpicture(0x21)}), 4));
    Demuxer demuxer;
    ASSERT_EQ(demuxer.open(file, "title.vob"), 0);
    Output all;
    all.units = demuxer.read({.stream_index = 1, .pes_output = 1});
    EXPECT_EQ(all.joined(), repeat(subpicture(0x21), 4));
}

TEST(ProgramStream, NavigationPacketsGoAsTheirDataAndLeaveTheClockToTheNextPacket) {
    const Data pci = join({{5}, filler(978)});
    const Data sound = pes(0xC0, layer2_frame(1), {.pts = 9000});
    MemoryFile file(repeat(join({mpeg2_pack(77), nav_packets(pci), sound}), 3));
    Demuxer demuxer;
    demuxer.settings.skip_index = 1;
    ASSERT_EQ(demuxer.open(file, "title.vob"), 0);
    // Navigation is stream 0 and the sound stream 1, which the indexes below depend on.
    ASSERT_EQ(demuxer.program_info().stream_count, 2U);
    ASSERT_EQ(demuxer.format(0).stream_id, 0xBF);

    for (const uint8_t pes_output : {0, 1}) {
        SCOPED_TRACE(pes_output);
        const int32_t parser = demuxer.new_parser();
        Output sounds;
        Output navigation;
        ASSERT_EQ(demuxer.add(parser, navigation, {.pes_output = pes_output, .unparsed = 1}), 0);
        ASSERT_EQ(demuxer.add(parser, sounds, {.stream_index = 1, .unparsed = 1}), 0);
        ASSERT_EQ(demuxer.push_all(parser), 0);
        ASSERT_EQ(navigation.units.size(), 3U);
        for (const Unit& unit : navigation.units) {
            // The output is the same with and without pes_output: the bare data, without start
            // code or header.
            EXPECT_EQ(unit.bytes, pci);
            EXPECT_EQ(unit.timing.clock_valid, 0);
        }
        ASSERT_EQ(sounds.units.size(), 3U);
        // The clock of the pack skips the navigation packet and arrives with the sound behind it.
        for (const Unit& unit : sounds.units) EXPECT_EQ(int64_t{unit.timing.clock}, 77 * 300);
    }
}

TEST(ProgramStream, BarePacketsWithoutALengthRunUpToTheNext) {
    Demuxer source;
    ASSERT_EQ(source.open(data_path("mpeg2_mp2.ts")), 0);
    const std::vector<Unit> pictures = source.read({});
    // With 0 no packet has a length; with 2 the first two have one and the rest run on to the next
    // start code or the end of the file.
    for (const size_t bounded : {0, 2}) {
        MemoryFile file;
        for (size_t number = 0; const Unit& picture : pictures)
            file.bytes +=
                pes(0xE0, picture.bytes, {.pts = picture.payload.pts / 300, .unbounded = number++ >= bounded});
        Demuxer demuxer;
        ASSERT_EQ(demuxer.open(file), 0);
        EXPECT_EQ(listing(demuxer.read({}, {.file_buffer_size = 100})), listing(pictures));
    }
}

}  // namespace
}  // namespace test
