/*
 * Checks what the splitter reports once it has opened an input: the container, its programs and
 * their streams. Most cases build a few packets in memory and flatten the whole answer into one
 * line of text, so that a table row can pair an input with its complete result. Refused inputs go
 * through the same function and yield their messages instead. Fields which that text leaves out,
 * such as descriptors, table PIDs and the range of the data, are read straight from the structs.
 * The last test works on a file on disk, without the rig's callbacks.
 */
#include <sstream>

#include "tests/api/splitter/rig.h"
#include "tests/support/audio_writer.h"
#include "tests/support/h264_writer.h"
#include "tests/support/temp_folder.h"

namespace test::splitter {
namespace {

/// The messages of a refusal. Or the container, and for each program "|" and its streams as "PID/id.substream=kind",
/// with the ids in hex and "!" behind a stream of MPEG-1 or a scrambled one.
std::string listing(const Data& file, const std::string& name = "input") {
    Rig rig(file);
    if (!rig.open(name)) return rig.said();
    std::ostringstream text;
    text << rig.file_info().system_stream_type;
    for (int32_t number = 0; number < rig.file_info().program_count; ++number) {
        program_info_struct program{};
        mpegDemuxGetProgramInfo(rig.instance, &program, number);
        text << " |";
        // A program without streams leaves a bare " |" in the text.
        for (int32_t index = 0; index < program.stream_count; ++index) {
            stream_info_struct stream{};
            mpegDemuxGetStreamInfo(rig.instance, &stream, number, index);
            // The plus signs turn byte-sized fields into integers, which would otherwise print as
            // characters. `std::hex` stays in force until changed, hence the `std::dec` before the
            // kind. PID 0x20 with id 0xE0, substream 0 and kind 1 gives " 20/e0.0=1".
            text << std::hex << ' ' << +stream.pid << '/' << +stream.stream_id << '.' << +stream.substream_id << '='
                 << std::dec << +stream.stream_kind << (stream.mpeg1_stream || stream.ts_scrambling ? "!" : "");
        }
    }
    return text.str();
}

TEST(SplitterOpen, ListsTheStreamsOfEachKindOfInput) {
    const Data layer_1_frame = padded(from_hex("FFFF 1200"), 36);
    const Data ac3_packet = dvd_audio_pes(0x82, pattern(9));
    // Three PIDs that no table describes. Only the one with an audio PES header is expected to get
    // a kind; the scrambled one is listed with "!".
    const Data no_tables = TsWriter()
                               .unit(0x30, pes(0xC0, pattern(1000)))
                               .packet(0x31, pattern(184), {.scrambling = 2})
                               .unit(0x32, pes(0xBD, {1}))
                               .data();
    const std::pair<Data, const char*> cases[] = {
        {repeat(layer_1_frame, 3), "0 | 0/c0.0=2"},
        {repeat(Eac3Frame{}.data(), 2), "0 | 0/bd.80=12"},
        {from_hex("000001B3 1400F013 FFFFE018 00000100 000F"), "0 | 0/e0.0=1!"},
        {join({h264::sei({h264::recovery_point()}), h264::idr_slice()}), "0 | 0/e0.0=1"},
        {repeat(mpeg1_packet(0xE1, pattern(9)), 2), "1 | 0/e1.0=1!"},
        {join({mpeg1_pack(), mpeg1_packet(0xBD, pattern(9), {.stuffing = 40})}), "1 | 0/bd.0=0"},
        {join({mpeg2_pack(), system_packet(0xBF, {1}), pes(0xBD, {0x20, 0, 0, 0})}), "2 | 0/bd.0=0"},
        {join({mpeg2_pack(), nav_packets(), pes(0xBD, {0x21, 0}), ac3_packet}),
         "2 | 0/bf.0=10 0/bf.1=11 0/bd.21=8 0/bd.82=3"},
        {join({mpeg2_pack(), program_stream_map({{27, 0xE0}, {129, 0xBD}, {234, 0xFD, registration("VC-1")}}),
               ac3_packet}),
         "2 | 0/e0.0=1 0/bd.82=3 0/fd.0=13"},
        {join({mpeg2_pack(), program_stream_map({{6, 0xBD}}), dvd_audio_pes(0xA1, pattern(9))}), "2 | 0/bd.a1=4"},
        {no_tables, "3 | 30/c0.0=2 31/0.0=0! 32/0.0=0"},
        {join({pva_packet(2, 0, 0x10, pes(0xC1, {1})), pva_packet(1, 0, 0, {1})}), "4 | 2/c1.0=2 1/e0.0=1"},
        {{}, "Unknown file type"},
        {mpeg2_pack(), "Unknown file type"},
        {join({ascii("RIFF....WAVE"), repeat(layer_1_frame, 3)}), "Unknown file type"},
        {dts_hd_file(), "Unknown file type"},
        {join({ascii(".RMF"), {0, 0, 0, 18}}), "Unsupported stream format (RealMedia) / Unknown file type"},
    };
    // All rows are opened as "input", so no file extension can influence the result.
    for (const auto& [file, expected] : cases) EXPECT_EQ(listing(file), expected);

    // The same bytes under two names. With "VOB" in capitals the private stream is listed as
    // substream 0x20 of kind 8, and with "Vob" it stays unknown, so the case of the extension
    // matters.
    const Data subpicture = join({mpeg2_pack(), pes(0xBD, {0x20, 0, 0, 0})});
    EXPECT_EQ(listing(subpicture, "a.VOB"), "2 | 0/bd.20=8");
    EXPECT_EQ(listing(subpicture, "a.Vob"), "2 | 0/bd.0=0");
}

TEST(SplitterOpen, ClassifiesTransportStreamsByTypeDescriptorAndSystem) {
    // Builds two payloads that differ only in the data flag. Their rows have the same type and
    // descriptor, so the kinds 5 and 14 can only come from looking into the payload.
    const auto aes3 = [](bool is_data) {
        return join({from_hex("0028 0000"), aes3_words(burst_samples(1, {1, 2}, 16, 16), 16, is_data)});
    };
    const struct {
        uint8_t type;
        Data descriptors;
        // Goes into the registration descriptor of the program. It alone decides between the three
        // rows of type 128, whose kinds are 1, 9 and 0.
        const char* system;
        const char* expected;
        Data payload = {1};
    } cases[] = {
        {36, {}, "none", "0.0=15"},
        {6, join({descriptor(10, {}), descriptor(0x7A, {}), descriptor(0x6A, {})}), "none", "bd.0=12"},
        {6, registration("BSSD"), "none", "bd.0=5", aes3(false)},
        {6, registration("BSSD"), "none", "bd.0=14", aes3(true)},
        {135, registration("AC-3"), "none", "0.0=12"},
        {135, {}, "GA94", "bd.0=12"},
        {128, {}, "none", "0.0=1"},
        {128, {}, "HDMV", "0.0=9"},
        {128, {}, "TSHV", "0.0=0"},
        {134, {}, "HDMV", "0.0=6"},
    };
    for (const auto& row : cases) {
        TsWriter ts = transport({{row.type, 0x20, row.descriptors}}, 188, registration(row.system));
        // The prefix is the same for every row: a transport stream with one program and one
        // stream, on PID 0x20.
        EXPECT_EQ(listing(ts.unit(0x20, pes(0xBD, row.payload)).data()), std::string("3 | 20/") + row.expected);
    }
}

TEST(SplitterOpen, KeepsTheNetworkProgramAndDropsAbsentStreams) {
    TsWriter ts(192);
    // Program number 0 in the PAT points to the network table, here on PID 0x10, and not to a PMT.
    // It is still counted as a program, the first one.
    ts.sections(0, pat({{0, 0x10}, {7, 0x50}, {8, 0x51}})).sections(0x10, section(0x40, 1, {1, 2, 3}));
    ts.sections(0x50, pmt(7, 0x20, {{3, 0x21}, {2, 0x20, descriptor(9, {4})}}))
        .sections(0x51, pmt(8, 0x20, {{2, 0x20}}));
    // The PMT of program 7 names both PIDs, but only 0x20 gets a PES packet. 0x21 is missing from
    // the expected text, and 0x20 appears in both programs that share it.
    ts.packet(0x21, {1}).unit(0x20, pes(0xE0, {1}));
    EXPECT_EQ(listing(ts.data()), "3 | | 20/e0.0=1 | 20/e0.0=1");

    Rig rig(ts.data());
    ASSERT_TRUE(rig.open());
    program_info_struct network{}, program{};
    stream_info_struct stream{};
    mpegDemuxGetProgramInfo(rig.instance, &network, 0);
    mpegDemuxGetProgramInfo(rig.instance, &program, 1);
    // Index 0 is PID 0x20, although the PMT names 0x21 first, because dropped streams take up no
    // index.
    mpegDemuxGetStreamInfo(rig.instance, &stream, 1, 0);
    EXPECT_EQ(+rig.file_info().ts_packet_size, 192);
    EXPECT_THAT(Data(network.program_descriptors, network.program_descriptors + network.program_info_length),
                ElementsAre(1, 2, 3));
    EXPECT_EQ(std::tuple(+program.program_number, +program.pmt_pid, +program.pcr_pid), std::tuple(7U, 0x50U, 0x20U));
    // Descriptors come back whole: tag 9, length 1, then the byte 4.
    EXPECT_THAT(Data(stream.descriptors, stream.descriptors + stream.descriptor_length), ElementsAre(9, 1, 4));
}

TEST(SplitterOpen, FindsTheDataBetweenTagAndPadding) {
    constexpr int64_t kWindow = 16 << 20;
    // The tag has a header of 10 bytes, whose last byte gives a size of 5, so the data starts at
    // 15.
    const Data head = join({ascii("ID3"), {3, 0, 0, 0, 0, 0, 5}, pattern(5), repeat(ac3_frame(), 2)});
    const TempFolder folder;
    const std::filesystem::path path = folder.write("clip.ac3", std::string(head.begin(), head.end()));
    // Extends the file with zeros to two and a half windows, which is 40 MiB.
    std::filesystem::resize_file(path, 5 * kWindow / 2);
    Rig rig;
    // Without the callbacks the splitter opens the path itself. This must come before the first
    // `open`, which creates the instance from these settings.
    rig.settings = {};
    EXPECT_FALSE(rig.open("missing.ac3"));
    EXPECT_EQ(rig.said(), "Unable to get the file size of file missing.ac3");
    ASSERT_TRUE(rig.open(path.string()));
    // The end is reported as 16 MiB, one whole window, although the frames stop long before that.
    EXPECT_EQ(std::tuple(+rig.file_info().data_start, +rig.file_info().data_end), std::tuple(15, kWindow));
    // The position lies inside the file but behind the end of the data. The result is 2, not the 0
    // of a normal seek, and the push that follows finds the end at once.
    EXPECT_EQ(mpegDemuxSeek(rig.instance, rig.new_parser(), 2 * kWindow), 2);
    EXPECT_EQ(rig.push_all(), 0);
}

}  // namespace
}  // namespace test::splitter
