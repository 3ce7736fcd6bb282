// Transport streams that no encoder here writes: odd packets, losses, sections, clocks and the packet callbacks.
#include <gmock/gmock.h>

#include <functional>

#include "tests/api/splitter/rig.h"
#include "tests/support/aac_writer.h"
#include "tests/support/audio_writer.h"
#include "tests/support/demuxer.h"
#include "tests/support/h264_writer.h"
#include "tests/support/late_audio.h"
#include "tests/support/ts_writer.h"

namespace test {
namespace {

using testing::ElementsAre;

constexpr uint16_t kAudioPid = 0x100;
constexpr uint16_t kCuePid = 0x101;
// In 90 kHz ticks, so a frame lasts 24 ms. Expected times are multiplied by 300 where they are
// compared with the demuxer's 27 MHz values.
constexpr int64_t kFrameTime = 2160;

// Wraps one frame in a PES packet of its own. The options are taken by value and their PTS is
// overwritten, so a PTS set by the caller has no effect; frame 2 gets 90000 + 2 * 2160 = 94320.
Data audio_pes(uint8_t number, PesOptions options = {}) {
    options.pts = 90000 + number * kFrameTime;
    return pes(0xC0, layer2_frame(number), options);
}

class Transport : public testing::Test {
protected:
    // The tables go out before a test writes anything. Their order sets the stream indexes that
    // the tests use: the audio is stream 0 and the cue sections, stream type 0x86 under the
    // registration CUEI, are stream 1.
    Transport() { writer.program({{3, kAudioPid}, {0x86, kCuePid}}, registration("CUEI")); }

    // Writes the frames from `first` up to but not including `end`, so that calls with (0, 10) and
    // (10, 12) join without a gap or a repeat.
    void write_frames(uint8_t first, uint8_t end) {
        for (uint8_t number = first; number < end; ++number) writer.unit(kAudioPid, audio_pes(number));
    }

    // Takes a copy of what has been written so far, so everything must be written before this
    // call. The index setting has to be in place before the file is opened. A failed assertion
    // returns from this helper alone; the test that called it runs on.
    void open() {
        file.bytes = writer.data();
        demuxer.settings.skip_index = 1;
        ASSERT_EQ(demuxer.open(file), 0);
    }

    // Expects the frames 0 to `count` - 1 in order, one to a unit. The size is asserted first
    // because the loop indexes the units without a check. Frame 1, at 92160 ticks of 90 kHz, must
    // come out at 92160 * 300 = 27648000.
    void expect_frames(const std::vector<Unit>& units, uint8_t count) {
        ASSERT_EQ(units.size(), count);
        for (uint8_t number = 0; number < count; ++number) {
            EXPECT_EQ(units[number].bytes, layer2_frame(number));
            EXPECT_EQ(int64_t{units[number].payload.pts}, (90000 + number * kFrameTime) * 300);
        }
    }

    TsWriter writer;
    // Declared before the demuxer that opens it, so that it is destroyed after the demuxer.
    MemoryFile file;
    Demuxer demuxer;
};

TEST_F(Transport, APesHeaderMayBeCutAnywhere) {
    write_frames(0, 8);
    for (uint8_t number = 8; number < 30; ++number) {
        const Data packet = audio_pes(number, {.stuffing = 4});
        // Frame 8 is cut after 1 byte and frame 29 after 22, so the cuts pass through the start
        // code, the length, the flags and the PTS, and on beyond the 14 bytes that a header with a
        // PTS takes.
        const auto cut = packet.begin() + number - 7;
        writer.packet(kAudioPid, {packet.begin(), cut}, {.unit_start = true}).packet(kAudioPid, {cut, packet.end()});
    }
    open();
    expect_frames(demuxer.read({}), 30);
}

TEST_F(Transport, ARepeatedPacketIsDroppedAndALossIsMarked) {
    write_frames(0, 10);
    // Sets the continuity counter back by one, so that frame 9, written again by the next call,
    // carries the counter it had before. That makes it a repeat: it must neither come out twice
    // nor count as a loss.
    writer.lose(kAudioPid, -1);
    write_frames(9, 12);
    // A packet without payload does not advance the continuity counter, so a demuxer that expects
    // it to would see a false gap. Here the loss comes after such a packet, and before frame 14 it
    // comes ahead of one; in both cases the mark belongs on the next frame, 12 or 14.
    writer.packet(kAudioPid, {}, {.pcr = 0}).lose(kAudioPid, 3);
    write_frames(12, 14);
    writer.lose(kAudioPid, 2).packet(kAudioPid, {}, {.pcr = 1000});
    write_frames(14, 16);
    open();
    const std::vector<Unit> units = demuxer.read({});
    expect_frames(units, 16);
    for (size_t number = 0; number < units.size(); ++number)
        EXPECT_EQ(units[number].marker_count, number == 12 || number == 14 ? 1U : 0U) << number;
}

TEST_F(Transport, AStreamOfAFewFramesIsDelivered) {
    write_frames(0, 3);
    writer.null_packets(10);
    open();
    EXPECT_EQ(uint32_t{demuxer.format(0).format_code}, KV_FORMAT_MPEG1_AUDIO);
    expect_frames(demuxer.read({}), 3);
}

TEST_F(Transport, NoSectionIsLostBehindAPointerOrAnotherSection) {
    const Data first = section(0xFC, 1, filler(200));
    const Data second = section(0xFC, 2, filler(20));
    const Data third = section(0xFC, 3, filler(30));
    // A packet has room for 184 bytes and the pointer field takes one of them, which leaves 183
    // for the first section.
    const auto cut = first.begin() + 183;
    // The pointer field counts the bytes of the first section that still come before the second
    // one starts. Jumping straight to the pointer's target would lose the end of the first
    // section, and the third has no pointer of its own: it is found by the length of the second.
    Data rest = join({{static_cast<uint8_t>(first.end() - cut)}, {cut, first.end()}, second, third});
    // Fills the packet up with 0xFF, which cannot be a table id and so tells that no further
    // section begins here.
    rest.resize(184, 0xFF);
    writer.packet(kCuePid, join({{0}, {first.begin(), cut}}), {.unit_start = true})
        .packet(kCuePid, rest, {.unit_start = true});
    write_frames(0, 10);
    open();
    Output all;
    all.units = demuxer.read({.stream_index = 1});
    EXPECT_EQ(all.joined(), join({first, second, third, Data(5, 0xFF)}));
}

TEST_F(Transport, TheClockRunsOnBetweenPcrs) {
    // Each frame fits one packet, which makes the clocks easy to follow. Frame 1 comes before a
    // second PCR has given a rate, so it keeps the clock 1000 and is marked as estimated.
    writer.unit(kAudioPid, audio_pes(0), {.pcr = 1000}).unit(kAudioPid, audio_pes(1));
    // The PCR of 5000 stands four packets after that of 1000, with the null packets counted, which
    // gives 1000 ticks a packet. Frame 3 is two packets further on, behind one more null packet,
    // so its estimate is 5000 + 2 * 1000 = 7000.
    writer.null_packets(2).unit(kAudioPid, audio_pes(2), {.pcr = 5000}).null_packets(1);
    write_frames(3, 10);
    open();
    const std::vector<Unit> units = demuxer.read({});
    std::vector<std::pair<int64_t, bool>> clocks;
    for (size_t number = 0; number < 4; ++number)
        clocks.emplace_back(int64_t{units.at(number).timing.clock}, units[number].timing.clock_estimated != 0);
    using Clock = std::pair<int64_t, bool>;
    EXPECT_THAT(clocks, ElementsAre(Clock(1000, false), Clock(1000, true), Clock(5000, false), Clock(7000, true)));
}

TEST_F(Transport, CallbacksSeeEveryPacketThroughAnyBuffer) {
    // The PCR is 300 times its base plus its extension, so this one must be reported as base 77
    // and extension 5.
    writer.unit(kAudioPid, audio_pes(0), {.pcr = 300 * 77 + 5, .random_access = true});
    write_frames(1, 10);
    open();
    // A buffer of 200 bytes holds one packet of 188 and 12 bytes of the next, so packets straddle
    // the ends of buffers and have to be put together again before the callbacks see them.
    const int32_t parser = demuxer.new_parser({.file_buffer_size = 200});
    Output output;
    ASSERT_EQ(demuxer.add(parser, output), 0);

    std::vector<mp2dmux_ts_packet_info_struct> records;
    // Two callbacks are set on the same PID, and each has to get every packet: this one takes a
    // record for each packet, the other the bytes of whole packets. The lambdas capture nothing,
    // as plain function pointers require, and reach their results through the context.
    mp2dmux_psi_callback_settings payloads{.parser = parser, .pid = kAudioPid, .context = &records};
    payloads.record_callback = [](void* seen, const mp2dmux_ts_packet_info_struct* packet) {
        // The record is copied, since the checks come after the push has ended. Returning 0 lets
        // the parser go on.
        static_cast<decltype(records)*>(seen)->push_back(*packet);
        return 0;
    };
    Data whole;
    mp2dmux_psi_callback_settings packets{
        .parser = parser, .pid = kAudioPid, .context = &whole, .flags = KV_PSI_WHOLE_PACKETS};
    packets.data_callback = [](void* seen, const uint8_t* bytes, int32_t length) {
        *static_cast<Data*>(seen) += {bytes, bytes + length};
    };
    ASSERT_EQ(mp2DemuxAddPSICallback(demuxer.instance(), &payloads), 0);
    ASSERT_EQ(mp2DemuxAddPSICallback(demuxer.instance(), &packets), 0);
    EXPECT_EQ(demuxer.push_all(parser), 0);

    // The first two packets are the PAT and the PMT, on other PIDs. All that follows is audio, so
    // the callback must have collected the rest of the file, transport headers and adaptation
    // fields included.
    EXPECT_EQ(whole, Data(file.bytes.begin() + 2 * 188, file.bytes.end()));
    ASSERT_EQ(records.size(), 10U);
    EXPECT_EQ(uint64_t{records[0].program_clock_reference_base}, 77U);
    EXPECT_EQ(uint16_t{records[0].program_clock_reference_extension}, 5U);
    EXPECT_EQ(records[0].random_access_indicator, 1);
    // The length covers the payload alone: the PES packet is shorter than its transport packet,
    // and the stuffing that fills up the rest is not counted.
    EXPECT_EQ(uint32_t{records[1].data_length}, audio_pes(1).size());

    // The same settings now go to a second parser, with a record callback that returns 1. Such a
    // return has to end the push with an error.
    const int32_t failing = payloads.parser = demuxer.new_parser();
    payloads.record_callback = [](void*, const mp2dmux_ts_packet_info_struct*) { return 1; };
    ASSERT_EQ(mp2DemuxAddPSICallback(demuxer.instance(), &payloads), 0);
    EXPECT_EQ(demuxer.push_all(failing), -1);
}

TEST_F(Transport, PesOutputGivesThePacketsAsTheyAre) {
    // Every packet gets a PCR, so that the clock is valid at each unit start, as the check of the
    // unparsed pieces below needs.
    for (uint8_t number = 0; number < 10; ++number) writer.unit(kAudioPid, audio_pes(number), {.pcr = 1000 * number});
    open();
    const std::vector<Unit> units = demuxer.read({.pes_output = 1});
    ASSERT_EQ(units.size(), 10U);
    for (uint8_t number = 0; number < 10; ++number) EXPECT_EQ(units[number].bytes, audio_pes(number));

    // Unparsed, the start code and stream id come as a piece of their own, which alone has the clock.
    const std::vector<Unit> pieces = demuxer.read({.pes_output = 1, .unparsed = 1});
    // Ten PES packets of two pieces each: even numbers hold the first 4 bytes, odd numbers the
    // rest of the same packet.
    ASSERT_EQ(pieces.size(), 20U);
    for (size_t number = 0; number < pieces.size(); ++number) {
        SCOPED_TRACE(number);
        const bool is_start = number % 2 == 0;
        const Data packet = audio_pes(static_cast<uint8_t>(number / 2));
        const auto split = packet.begin() + 4;
        EXPECT_EQ(pieces[number].bytes, is_start ? Data(packet.begin(), split) : Data(split, packet.end()));
        // For an odd piece the index goes back by one, to the start piece of its packet, and the
        // positions must differ by the 4 bytes of that piece. An even piece is compared with
        // itself, which gives 0.
        EXPECT_EQ(pieces[number].payload.unit_position - pieces[number - !is_start].payload.unit_position,
                  is_start ? 0 : 4);
        EXPECT_EQ((pieces[number].payload.flags & KV_PAYLOAD_START) != 0, is_start);
        EXPECT_EQ(pieces[number].timing.clock_valid, is_start ? 1 : 0);
    }
}

// Overwrites the PES length, which stands high byte first in bytes 4 and 5 and counts what comes
// after it; 400 becomes 0x01, 0x90. The packet is taken by value, so the caller's stays as it was,
// and it must have at least 6 bytes.
Data with_length(Data packet, uint16_t length) {
    packet[4] = static_cast<uint8_t>(length >> 8);
    packet[5] = static_cast<uint8_t>(length);
    return packet;
}

/// What a family delivers of a stream in one way.
struct Delivered {
    std::string way;
    Data bytes;
    /// At 90 kHz.
    std::vector<int64_t> times;
    // The number of units, or of pieces when the stream is read unparsed.
    size_t count = 0;
    /// The numbers of the units that follow a gap.
    std::vector<size_t> marked;
};

Delivered delivered(std::string way, const std::vector<Unit>& units) {
    Delivered found{.way = std::move(way), .count = units.size()};
    for (const Unit& unit : units) {
        // The loop goes by reference, so the distance from the first element is the unit's number.
        if (unit.marker_count != 0) found.marked.push_back(&unit - units.data());
        found.bytes += unit.bytes;
        // A negative PTS means that the unit has none; an unparsed packet can have several pieces
        // but contributes one time. The division brings 27 MHz back to 90 kHz.
        if (unit.payload.pts >= 0) found.times.push_back(unit.payload.pts / 300);
    }
    return found;
}

/// Announces the bytes from `at` on in pieces; false when one is refused.
bool announce(Fifo& input, std::span<const uint8_t> bytes, size_t piece_size, size_t at = 0) {
    for (; at < bytes.size(); at += piece_size)
        if (input.announce(bytes.subspan(at, std::min(piece_size, bytes.size() - at))) != 0) return false;
    return true;
}

/// The ways in which `deliveries` reads a stream.
struct Ways {
    /// mp2Demux delivers units, not pieces of payload.
    bool parsed = false;
    // When false, the runs through the splitter are left out, for streams where it is expected to
    // deliver something else.
    bool splitter = true;
};

/// What both families deliver of the stream `pid`: from the file with and without an index, and from input pushed in
/// pieces. `tables` is the size of the PAT, the PMT and what else comes before the stream's first packet.
std::vector<Delivered> deliveries(const Data& bytes, size_t tables, uint16_t pid, const Ways& ways = {}) {
    const uint8_t unparsed = ways.parsed ? 0 : 1;
    // Gets eleven entries by default: two from mp2Demux reading the file, one from the splitter
    // reading it, and two for each of the four piece sizes. Without the splitter there are six.
    std::vector<Delivered> found;
    for (const uint8_t skip_index : {0, 1}) {
        MemoryFile file{bytes};
        Demuxer demuxer;
        demuxer.settings.skip_index = skip_index;
        EXPECT_EQ(demuxer.open(file), 0);
        found.push_back(delivered(skip_index ? "file without index" : "file", demuxer.read({.unparsed = unparsed})));
    }
    if (ways.splitter) {
        splitter::Sink pieces;
        EXPECT_EQ(splitter::Rig(bytes).attach({&pieces}).push_all(), 0);
        found.push_back(delivered("splitter's file", pieces.units));
    }

    for (const size_t piece_size : {1U, 7U, 188U, 4096U}) {
        const std::string in_pieces = " in pieces of " + std::to_string(piece_size);
        Fifo input;
        Output output;
        // Declared after the input and the output, so that it is destroyed before them.
        Demuxer demuxer;
        // Detection takes the first announcement, and knows the stream by the tables alone.
        const mp2dmux_sm_init_settings settings{.input = &input.stream, .flags = KV_STREAM_MODE_WEAK_DETECTION};
        EXPECT_EQ(mp2DemuxStreamModeInit(demuxer.instance(), &settings), 0);
        // The tables go in whole, because the stream is added by what they declare before any of
        // its packets have arrived. The pieces then start at `tables`, so pieces of 188 bytes
        // match packets of that size.
        EXPECT_EQ(input.announce(std::span(bytes).first(tables)), 0);
        const mp2dmux_sm_stream_settings stream{.output = &output.stream, .unparsed = unparsed};
        EXPECT_EQ(mp2DemuxStreamModeAddStream(demuxer.instance(), &stream), 0);
        EXPECT_TRUE(announce(input, bytes, piece_size, tables));
        EXPECT_EQ(mp2DemuxStreamModeDone(demuxer.instance(), 0), 0);
        found.push_back(delivered("pushed" + in_pieces, output.units));
        if (!ways.splitter) continue;

        Fifo splitter_input;
        splitter::Sink sink;
        splitter::Rig rig;
        const mpgdmux_sm_init_settings splitter_settings{KV_SYSTEM_DETECT, &splitter_input.stream};
        EXPECT_EQ(mpegDemuxStreamModeInit(rig.create(), &splitter_settings), 0);
        // The splitter's stream is chosen by its PID and not by the tables, so it can be added
        // before any input, and the tables too are pushed in pieces, down to single bytes.
        const mpgdmux_sm_stream_settings chosen{pid, 0, 0, &sink.stream};
        EXPECT_EQ(mpegDemuxStreamModeAddStream(rig.instance, &chosen), 0);
        EXPECT_TRUE(announce(splitter_input, bytes, piece_size));
        EXPECT_EQ(mpegDemuxStreamModeDone(rig.instance, 0), 0);
        found.push_back(delivered("pushed to the splitter" + in_pieces, sink.units));
    }
    return found;
}

/// A PES packet's length holds, unless bytes behind it in its transport packet, or bytes other than stuffing in the
/// packets after it, show that it overflowed or is too small: then the packet runs to its PID's next unit start, or to
/// a whole PES header before that.
TEST(TransportPes, EndsWithItsLengthOrAtTheNextUnitStartInBothFamilies) {
    using splitter::pattern;
    using splitter::slice;
    constexpr uint16_t kPid = splitter::kVideoPid;
    // Closes a stream with a packet of one byte, 0x77, at PTS 9. It supplies the next unit start,
    // and shows whether the packet under test swallowed what comes after it. The writer is taken
    // by value, so the same prefix can be used for several cases.
    const auto ending = [](TsWriter packets) { return packets.unit(kPid, pes(0xBD, {0x77}, {.pts = 9})).data(); };
    const auto units = [&](const Data& bytes) { return ending(TsWriter().unit(kPid, bytes)); };
    const Data whole = pes(0xBD, pattern(1000), {.pts = 1});
    // What a muxer writes of a length of 65,536 and the header's: the low 16 bits leave nothing for the payload.
    const Data headers_only = with_length(whole, 8);
    // A header and 170 bytes fill a packet.
    const Data first = pes(0xBD, pattern(170), {.pts = 1});
    const Data more = pattern(100, 7);
    const Data short_pes = pes(0xBD, pattern(20), {.pts = 1});
    TsWriter zeros = TsWriter().packet(kPid, first, {.unit_start = true});
    // Copied before the loop, while it holds just the full first packet; after it, this writer
    // would carry the zeros too. The ten packets of either filling are not unit starts, and none
    // of their bytes may be delivered, not even when payload follows them.
    TsWriter stuffed = zeros;
    for (int count = 0; count < 10; ++count) {
        zeros.packet(kPid, Data(184, 0));
        stuffed.packet(kPid, Data(184, 0xFF));
    }
    // `payload` and `times` are what must come out ahead of the closing packet. A packet of
    // headers alone leaves no trace, not even its PTS of 3, while a whole header found behind a
    // length starts a packet with a time of its own.
    const struct {
        const char* name;
        Data packets;
        Data payload;
        std::vector<int64_t> times;
    } cases[] = {
        {"a length shorter than its header", units(with_length(whole, 2)), pattern(1000), {1}},
        {"a length that leaves no payload", units(headers_only), pattern(1000), {1}},
        {"a length that leaves no payload behind a DTS",
         units(with_length(pes(0xBD, pattern(1000), {.pts = 1, .dts = 0}), 13)),
         pattern(1000),
         {1}},
        {"a length that leaves no payload at a packet's end",
         ending(TsWriter().packet(kPid, slice(headers_only, 0, 14), {.unit_start = true}).packet(kPid, more)),
         more,
         {1}},
        {"a packet of headers alone before another",
         units(join({pes(0xBD, {}, {.pts = 3}), short_pes})),
         pattern(20),
         {1}},
        {"a length that ends in a later packet", units(with_length(whole, 400)), pattern(1000), {1}},
        {"zeros after a length that ends with a packet", ending(zeros), pattern(170), {1}},
        {"0xFF after a length that ends with a packet", ending(stuffed), pattern(170), {1}},
        {"more payload after a length that ends with a packet",
         ending(TsWriter().packet(kPid, first, {.unit_start = true}).packet(kPid, more)),
         join({pattern(170), more}),
         {1}},
        {"zeros, then more payload, after a length that ends with a packet",
         ending(TsWriter(zeros).packet(kPid, more)),
         join({pattern(170), more}),
         {1}},
        {"a zero after the length", units(join({short_pes, {0}})), join({pattern(20), {0}}), {1}},
        {"a start code prefix after the length",
         units(join({short_pes, {0, 0, 1}})),
         join({pattern(20), {0, 0, 1}}),
         {1}},
        {"a header cut short after the length",
         units(join({short_pes, slice(short_pes, 0, 8)})),
         join({pattern(20), slice(short_pes, 0, 8)}),
         {1}},
        {"a packet after the length",
         units(join({short_pes, pes(0xBD, {2}, {.pts = 2})})),
         join({pattern(20), {2}}),
         {1, 2}},
        {"a packet after a length that ends with a packet",
         ending(TsWriter().packet(kPid, first, {.unit_start = true}).packet(kPid, pes(0xBD, {2}, {.pts = 2}))),
         join({pattern(170), {2}}),
         {1, 2}},
    };
    for (const auto& [name, packets, payload, times] : cases) {
        const Data expected = join({payload, {0x77}});
        std::vector<int64_t> all_times = times;
        all_times.push_back(9);
        // The tables come from a writer of their own and go in front of each case, so that their
        // size tells `deliveries` where the stream's packets begin.
        const Data tables = splitter::transport({{6, kPid}}).data();
        for (const Delivered& found : deliveries(join({tables, packets}), tables.size(), kPid)) {
            EXPECT_EQ(found.bytes, expected) << name << ", " << found.way;
            EXPECT_EQ(found.times, all_times) << name << ", " << found.way;
        }
    }
}

/// A picture of `size` bytes; the first of a stream begins with its parameter sets.
Data picture(uint32_t number, size_t size) {
    using namespace h264;
    // The value given to the slice wraps at 16, so that any picture number can be used.
    Data bytes = number == 0 ? join({delimiter(), Sps{}.data(), Pps{}.data(), idr_slice()})
                             : join({delimiter(), p_slice(number % 16)});
    // `size` includes the headers written above and must not be smaller than they are, as the
    // unsigned subtraction would wrap to a huge count. The number also varies the pattern, so that
    // bytes of one picture are not taken for those of another.
    return join({bytes, splitter::pattern(size - bytes.size(), number)});
}

/// Writes bytes that go on a PES packet, in transport packets that hold all they can.
void follow_on(TsWriter& ts, uint16_t pid, const Data& bytes) {
    // None of these packets is a unit start. The last slice may reach beyond the end of the bytes,
    // so `slice` has to stop there; empty input writes no packet.
    for (size_t at = 0; at < bytes.size(); at += 184) ts.packet(pid, splitter::slice(bytes, at, at + 184));
}

/// Writes a PES packet whose first transport packet holds `first` of its bytes.
void spread(TsWriter& ts, uint16_t pid, const Data& packet, size_t first) {
    // `first` must not exceed 184, what one transport packet can hold.
    ts.packet(pid, splitter::slice(packet, 0, first), {.unit_start = true});
    follow_on(ts, pid, splitter::slice(packet, first));
}

/// Muxers write the low 16 bits of a length that does not fit, and some write lengths a little too small. Where such
/// a length ends with a transport packet, the rest of its picture follows all the same.
TEST(TransportPes, AWrongLengthThatEndsWithAPacketLosesNoPictureInBothFamilies) {
    constexpr uint16_t kPid = splitter::kVideoPid;
    // The start code and the length field; and all of the header, with a PTS.
    constexpr size_t kPrefixSize = 6, kHeaderSize = 14;
    const auto video_pes = [](uint32_t number, const Data& bytes) {
        return pes(0xE0, bytes, {.pts = 3600 * (number + 1)});
    };
    for (const size_t short_by : {0U, 1U, 8U, 13U}) {
        SCOPED_TRACE(short_by == 0 ? "the low 16 bits of lengths" : std::to_string(short_by) + " bytes short");
        TsWriter ts = splitter::transport({{0x1B, kPid}});
        const size_t tables = ts.data().size();
        std::vector<Data> pictures;
        std::vector<int64_t> times;
        for (uint32_t number = 0; number < 4; ++number) {
            // The low 16 bits of lengths beyond 65,535, whose ends a stuffed first packet puts at a packet's end; or
            // lengths whose shortfall is what the last packet holds.
            const size_t size = short_by == 0 ? 70'000 + 1'000 * number : 184 * (20 + number) + short_by - kHeaderSize;
            pictures.push_back(picture(number, size));
            times.push_back(3600 * (number + 1));
            const Data packet = video_pes(number, pictures.back());
            const size_t length = (packet.size() - kPrefixSize - short_by) & 0xFFFF;
            // For picture 0 of 70,000 bytes the field holds 70,008 - 65,536 = 4472, so the length
            // ends at byte 4478. With 62 bytes in the first transport packet, the other 4416 fill
            // exactly 24 more.
            const size_t first = short_by == 0 ? (kPrefixSize + length) % 184 : 184;
            // The tests are about lengths and not about cut headers, so the header must fit the
            // first transport packet whole. This also catches a remainder of 0.
            ASSERT_GE(first, kHeaderSize);
            spread(ts, kPid, with_length(packet, static_cast<uint16_t>(length)), first);
        }
        // The last picture has a right length, and its unit start ends the picture before it.
        const Data bytes = ts.unit(kPid, video_pes(4, picture(4, 500))).data();
        pictures.push_back(picture(4, 500));
        times.push_back(3600 * 5);
        for (const Ways ways : {Ways{}, Ways{.parsed = true, .splitter = false}}) {
            for (const Delivered& found : deliveries(bytes, tables, kPid, ways)) {
                EXPECT_EQ(found.bytes, join(pictures)) << found.way;
                EXPECT_EQ(found.times, times) << found.way;
                // Unparsed output comes in pieces, whose number says nothing about pictures;
                // parsed, each picture must be one unit.
                if (ways.parsed) {
                    EXPECT_EQ(found.count, pictures.size()) << found.way;
                }
            }
        }
    }
}

/// A gap ends what a PES length says: where a unit start was lost, the bytes up to the next one are payload after a
/// gap mark, and sound takes up at its first whole frame among them. The splitter waits for the next unit start.
TEST(TransportGaps, SoundTakesUpAtItsNextWholeFrameAfterALostUnitStart) {
    constexpr uint16_t kPid = splitter::kAudioPid;
    constexpr size_t kPesCount = 15, kFramesPerPes = 6, kLostStart = 7;
    const struct {
        const char* name;
        uint8_t stream_type;
        uint8_t stream_id;
        // At 90 kHz. With 48,000 samples a second, frames of 1152, 1024 and 1536 samples last
        // 2160, 1920 and 2880 ticks.
        int64_t frame_ticks;
        Data (*frame)(size_t number);
    } formats[] = {
        {"MPEG audio", 3, 0xC0, 2160, [](size_t number) { return layer2_frame(static_cast<uint8_t>(number)); }},
        {"ADTS", 0x0F, 0xC0, 1920, [](size_t) { return Adts{}.frame(Data(120, 1)); }},
        {"AC-3", 0x81, 0xBD, 2880, [](size_t) { return ac3_frame(); }},
    };
    for (const auto& [name, stream_type, stream_id, frame_ticks, frame] : formats) {
        SCOPED_TRACE(name);
        TsWriter ts = splitter::transport({{stream_type, kPid}});
        const size_t tables = ts.data().size();
        Data expected;
        size_t count = 0;
        size_t first_after_gap = 0;
        for (size_t number = 0; number < kPesCount; ++number) {
            std::vector<Data> frames;
            for (size_t index = 0; index < kFramesPerPes; ++index)
                frames.push_back(frame(number * kFramesPerPes + index));
            const int64_t pts = 90000 + static_cast<int64_t>(number * kFramesPerPes) * frame_ticks;
            const Data packet = pes(stream_id, join(frames), {.pts = pts});
            if (number != kLostStart) {
                ts.unit(kPid, packet);
                expected += join(frames);
                count += frames.size();
                continue;
            }
            // Leaves out the first 184 bytes, header and PTS among them, and advances the
            // continuity counter for the packet that is not written. The rest follows without a
            // unit start.
            follow_on(ts.lose(kPid), kPid, splitter::slice(packet, 184));
            // Seven packets of six frames came before, so this is 42: the number of the first unit
            // after the gap, and the one that must carry the mark.
            first_after_gap = count;
            // The frames that begin after the transport packet that was lost.
            for (size_t at = packet.size() - join(frames).size(); const Data& kept : frames) {
                // `at` is where the frame begins in the PES packet, counted from behind the
                // header. A frame that begins before byte 184 has lost its start and is not
                // expected; one that begins exactly there is whole.
                if (at >= 184) {
                    expected += kept;
                    ++count;
                }
                at += kept.size();
            }
        }
        for (const Delivered& found : deliveries(ts.data(), tables, kPid, {.parsed = true, .splitter = false})) {
            EXPECT_EQ(found.bytes, expected) << found.way;
            EXPECT_EQ(found.count, count) << found.way;
            EXPECT_EQ(found.marked, std::vector<size_t>{first_after_gap}) << found.way;
        }
    }
}

/// Where a unit start was lost after a picture, the tail of the next picture is not joined to it: the picture's length
/// holds, also where packets of its own were lost, as counted over the packets that come.
TEST(TransportGaps, APictureIsNotJoinedToTheTailOfOneWhoseStartWasLost) {
    constexpr uint16_t kPid = splitter::kVideoPid;
    constexpr uint32_t kCut = 2, kLostStart = 3, kHeaderSize = 14;
    std::vector<Data> packets;
    for (uint32_t number = 0; number < 6; ++number)
        packets.push_back(pes(0xE0, picture(number, 1000 + 10 * number), {.pts = 3600 * (number + 1)}));
    for (const bool is_cut : {false, true}) {
        SCOPED_TRACE(is_cut ? "a picture that lost a packet before" : "a whole picture before");
        TsWriter ts = splitter::transport({{0x1B, kPid}});
        const size_t tables = ts.data().size();
        Data expected;
        std::vector<int64_t> times;
        for (uint32_t number = 0; number < packets.size(); ++number) {
            const Data& packet = packets[number];
            if (number == kLostStart) {
                // Neither the bytes of this tail nor a time for it are added here: with a whole
                // picture before it, nothing of it may come out.
                follow_on(ts.lose(kPid), kPid, splitter::slice(packet, 184));
                continue;
            }
            times.push_back(3600 * (number + 1));
            if (number != kCut || !is_cut) {
                ts.unit(kPid, packet);
                expected += splitter::slice(packet, kHeaderSize);
                continue;
            }
            // The length counts on into what comes next, by as much as was lost.
            spread(ts, kPid, splitter::slice(packet, 0, 368), 184);
            // Picture 2 makes a PES packet of 1034 bytes, of which bytes 368 to 551 are lost and
            // 850 arrive. The length is still 184 short, so it takes in the first transport packet
            // of the next picture's tail and ends there.
            follow_on(ts.lose(kPid), kPid, splitter::slice(packet, 552));
            expected += join({splitter::slice(packet, kHeaderSize, 368), splitter::slice(packet, 552),
                              splitter::slice(packets[kLostStart], 184, 368)});
        }
        // The splitter waits for a unit start after any gap.
        const Ways all_ways[] = {{.splitter = !is_cut}, {.parsed = true, .splitter = false}};
        for (const Ways ways : all_ways) {
            for (const Delivered& found : deliveries(ts.data(), tables, kPid, ways)) {
                EXPECT_EQ(found.bytes, expected) << found.way;
                EXPECT_EQ(found.times, times) << found.way;
            }
        }
    }
}

TEST(TransportPes, AStreamThatNoProbeRecognisesGoesOutAsItIs) {
    using splitter::Sink;
    constexpr uint16_t kPid = splitter::kVideoPid;
    // AAC where the table declares MPEG-2 audio.
    TsWriter writer = splitter::transport({{4, kPid}});
    Data payload;
    for (int number = 0; number < 40; ++number) {
        const Data frame = Adts{}.frame(AacBlock().pair().end());
        writer.unit(kPid, pes(0xC0, frame, {.pts = 90000 + number * 1920}));
        payload += frame;
    }
    MemoryFile file{writer.data()};
    for (const uint8_t skip_index : {0, 1}) {
        Demuxer demuxer;
        demuxer.settings.skip_index = skip_index;
        ASSERT_EQ(demuxer.open(file), 0);
        EXPECT_EQ(uint32_t{demuxer.format(0).format_code}, KV_FORMAT_UNSUPPORTED) << int{skip_index};
        Sink units;
        units.units = demuxer.read({});
        // Each PES packet comes out as one unit, as there is no parser to divide or join them.
        EXPECT_EQ(units.units.size(), 40U) << int{skip_index};
        EXPECT_EQ(units.joined(), payload) << int{skip_index};
    }
    Sink pieces;
    EXPECT_EQ(splitter::Rig(file.bytes).attach({&pieces}).push_all(), 0);
    EXPECT_EQ(pieces.joined(), payload);
}

// ISO/IEC 13818-1 2.4.3.3: a packet may be sent twice, and its PCR stamped again; only a payload is payload.
TEST(TransportPackets, NoPayloadIsTakenTwiceOrFromWhatIsNoneInBothFamilies) {
    using splitter::pattern;
    constexpr uint16_t kPid = splitter::kVideoPid;
    // Without a length that could end the packet, bytes taken twice or by mistake would show up in
    // the payload.
    const Data start = pes(0xBD, pattern(150), {.pts = 1, .unbounded = true});
    const Data longer_start = pes(0xBD, pattern(300), {.pts = 1, .unbounded = true});
    const Data more = pattern(100, 7);
    const Data last = pattern(50, 3);
    const struct {
        const char* name;
        std::function<void(TsWriter&)> write;
        Data payload;
    } cases[] = {
        {"a unit start sent again with a new clock",
         [&](TsWriter& ts) {
             // Setting the counter back makes the next packet a repeat of this one. The two differ
             // in their PCR, so comparing whole packets would not reveal it; taking it as new
             // would double the payload and its PTS.
             ts.packet(kPid, start, {.unit_start = true, .pcr = 1000}).lose(kPid, -1);
             ts.packet(kPid, start, {.unit_start = true, .pcr = 2000}).packet(kPid, more);
         },
         join({pattern(150), more})},
        {"a packet in mid payload sent again with a new clock",
         [&](TsWriter& ts) {
             ts.unit(kPid, longer_start).packet(kPid, more, {.pcr = 1000}).lose(kPid, -1);
             ts.packet(kPid, more, {.pcr = 2000}).packet(kPid, last);
         },
         join({pattern(300), more, last})},
        {"a padding packet at a unit start",
         [&](TsWriter& ts) { ts.unit(kPid, longer_start).unit(kPid, system_packet(0xBE, Data(1800, 0xFF))); },
         pattern(300)},
        {"an adaptation field alone that ends before its packet",
         [&](TsWriter& ts) {
             // The adaptation field has a length byte and one byte of flags, and 182 more bytes
             // fill the packet. The packet announces no payload, so these bytes must be dropped
             // even though they are not stuffing.
             ts.unit(kPid, longer_start).short_adaptation_field(kPid, {0}, pattern(182, 5)).packet(kPid, more);
         },
         join({pattern(300), more})},
    };
    // Plain packets, packets with 4 bytes in front, and packets with 16 bytes behind; the same
    // rules have to hold whatever the distance between packets.
    for (const size_t packet_size : {188U, 192U, 204U}) {
        for (const auto& [name, write, payload] : cases) {
            SCOPED_TRACE(testing::Message() << name << " in packets of " << packet_size);
            TsWriter ts = splitter::transport({{6, kPid}}, packet_size);
            const size_t tables = ts.data().size();
            write(ts);
            const Data bytes = ts.unit(kPid, pes(0xBD, {0x77}, {.pts = 9})).null_packets(4).data();
            for (const Delivered& found : deliveries(bytes, tables, kPid)) {
                EXPECT_EQ(found.bytes, join({payload, {0x77}})) << found.way;
                // A unit start that was sent twice must not give its time twice.
                EXPECT_EQ(found.times, (std::vector<int64_t>{1, 9})) << found.way;
            }
        }
    }
}

TEST(TransportPes, AudioThatAHostsScanEndsBeforeIsStillProbedAsItComes) {
    using enum LateAudio::Codec;
    using enum LateAudio::Prefix;
    using LateAudio::Container::program;
    const LateAudio streams[] = {{aac, zeros},    {aac, noise},    {layer2, zeros},          {layer2, noise},
                                 {layer3, zeros}, {layer3, noise}, {layer2, zeros, program}, {layer3, noise, program}};
    for (const LateAudio& stream : streams) {
        MemoryFile file{stream.data()};
        for (const int32_t scan_size_mb : {0, 1}) {
            for (const uint8_t skip_index : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << stream.name() << ", scan " << scan_size_mb << " MiB, skip_index " << int{skip_index});
                Demuxer demuxer;
                demuxer.settings.scan_size_mb = scan_size_mb;
                demuxer.settings.skip_index = skip_index;
                ASSERT_EQ(demuxer.open(file), 0);
                // The format must be named as soon as the file is open, although the audio begins
                // later than the scan reaches.
                EXPECT_NE(uint32_t{demuxer.format(0).format_code}, KV_FORMAT_UNSUPPORTED);
                const std::vector<Unit> units = demuxer.read({});
                // One unit for each frame and nothing else, so the zeros or noise ahead of the
                // audio must not come out as units or as part of the first one.
                ASSERT_EQ(units.size(), LateAudio::kFrames);
                for (size_t number = 0; number < units.size(); ++number) {
                    EXPECT_EQ(units[number].bytes, stream.frame()) << "unit " << number;
                    EXPECT_EQ(int64_t{units[number].payload.pts}, stream.pts_of(number) * 300) << "unit " << number;
                }
            }
        }
    }
}

}  // namespace
}  // namespace test
