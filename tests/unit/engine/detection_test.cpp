/*
 * Checks how the engine finds out what a file holds. Small files are built in memory,
 * detect_file_type fills a Media from them, and listing turns that into a short text to compare.
 * Tables of cases go through expect_listings, which runs the same bytes as a file and as pushed
 * input and wants the same outcome from both. Separate tests look at fields outside the listing,
 * growing files, incomplete ends and failing calls.
 */
#include "engine/open/detection.h"

#include <gmock/gmock.h>

#include <sstream>

#include "engine/open/classification.h"
#include "tests/support/audio_writer.h"
#include "tests/support/h264_writer.h"
#include "tests/support/hex.h"
#include "tests/support/hosts.h"
#include "tests/support/ts_writer.h"

namespace engine {
namespace {

using namespace test;
using common::kMiB;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

/// Its bytes, and then zeros.
struct PaddedFile : MemoryFile {
    // The zeros exist only as a count, so 40 MiB of padding takes no memory.
    PaddedFile(Data content, int64_t zeros) : MemoryFile(std::move(content)), padding(zeros) {}
    int64_t size() const override { return MemoryFile::size() + padding; }
    void fill(int64_t position, std::span<uint8_t> buffer) const override {
        const common::Bytes data = common::take(common::drop(bytes, static_cast<size_t>(position)), buffer.size());
        // Zeros start where the copied bytes end. With 100 bytes of content, a read of 20 at
        // position 90 gives 10 bytes and 10 zeros.
        std::fill(common::copy_bytes(data, buffer.data()), buffer.data() + buffer.size(), 0);
    }

    int64_t padding;
};

// One complete detection run. Members are built in the order of their declaration, and the reader
// takes the host, the media's file list and the file, so it has to come after these.
struct Input {
    explicit Input(Data data, int64_t padding = 0, size_t buffer_size = 4096)
        : file(std::move(data), padding),
          reader(host, media.files, container::make_external_io_source(host, file.external_io()), buffer_size) {
        // The reader exists already but is opened only by detect, so the file is listed in time.
        media.files.add_input_file("input", file.size());
    }

    OpenResult detect() { return reader.open() ? detect_file_type(host, media, reader, options) : OpenResult::failed; }

    RecordingHost recorded;
    common::Host host{&recorded.callbacks};
    PaddedFile file;
    Media media{host};
    container::Reader reader;
    DetectionOptions options{.scan_size = 10 * kMiB};
};

/// The system type, and for each program "|" and its streams as "PID/id.substream=class,format", the ids in hex.
std::string listing(const Media& media) {
    // For example, "3 | 20/e0=1,0" is system type 3 and one program with a stream on PID 0x20, id
    // 0xe0, class 1, format 0. A program without streams leaves a bare bar.
    std::ostringstream text;
    text << static_cast<int>(media.system_type);
    for (const auto& program : media.programs) {
        text << " |";
        for (const stream_struct* stream : program->streams) {
            // Hex stays in force until it is switched back below, so the class and format would
            // otherwise come out in hex too.
            text << ' ' << std::hex;
            if (stream->pid != 0) text << stream->pid << '/';
            text << int{stream->stream_id};
            if (stream->substream_id != 0) text << '.' << int{stream->substream_id};
            text << std::dec << '=' << static_cast<int>(stream->stream_class) << ','
                 << static_cast<int>(stream->format_code);
        }
    }
    return text.str();
}

std::string detect_pushed(const Data& data, bool weak = false) {
    RecordingHost recorded;
    const common::Host host(&recorded.callbacks);
    Media media(host);
    container::Reader reader(host);
    // The whole input is lent at once with more promised, and the scan size equals its length, so
    // detection has to decide on just these bytes.
    reader.lend(data, 0, /*more_may_follow=*/true);
    if (detect_file_type(host, media, reader, {.scan_size = std::ssize(data), .weak = weak}) == OpenResult::opened)
        return listing(media);
    return recorded.errors.empty() ? "refused" : recorded.errors.back();
}

struct Case {
    const char* name;
    Data data;
    const char* expected;
};

/// As a file and as pushed input.
void expect_listings(const std::vector<Case>& cases) {
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(detect_pushed(each.data), each.expected);
        Input input(each.data);
        if (input.detect() == OpenResult::opened)
            EXPECT_EQ(listing(input.media), each.expected);
        else
            EXPECT_EQ(input.recorded.errors.empty() ? "refused" : input.recorded.errors.back(), each.expected);
    }
}

Data frame(std::string_view header, size_t size) {
    Data data = from_hex(header);
    data.resize(size, 0x55);
    return data;
}

const Data kJunk = filler(100);
// At 128 kbit/s and 48 kHz a Layer II frame has 144 * 128000 / 48000 = 384 bytes. The size has to
// match the header, so that the next header stands where this one says.
const Data kLayer2Frame = frame("FFFD 8400", 384);
const Data kAc3Frame = frame("0B77 0000 08 40", 256);
const Data kMpeg1Video = from_hex("000001B3 16012013 FFFFE018 00000100 000F FFF8");
const Data kMpeg2Video = from_hex("000001B3 16012013 FFFFE018 000001B5 148A 00000100 000F FFF8");
const Data kH264 = from_hex("00000001 09F0 00000001 6764001F AC");
const Data kVideoPes = pes(0xE0, kJunk);
const Data kAudioPes = pes(0xC0, kJunk);

// The size goes into the last of four bytes of seven bits each, so the content has to stay below
// 128 bytes.
Data id3_tag(const Data& content) {
    return join({ascii("ID3"), {4, 0, 0, 0, 0, 0, static_cast<uint8_t>(content.size())}, content});
}

TEST(Detection, RecognisesSingleStreams) {
    expect_listings({
        {"Layer II", repeat(kLayer2Frame, 3), "0 | c0=2,131"},
        {"two frames are too few", repeat(kLayer2Frame, 2), "refused"},
        {"padded Layer I at 44.1 kHz", repeat(frame("FFFF 4200", 140), 3), "0 | c0=2,131"},
        {"varying bit rate", join({frame("FFF3 1400", 24), frame("FFF3 4400", 96), frame("FFF3 1400", 24)}),
         "0 | c0=2,132"},
        {"free format", repeat(frame("FFFD 0400", 384), 3), "refused"},
        {"audio after junk", join({kJunk, repeat(kLayer2Frame, 3)}), "0 | c0=2,131"},
        {"a tag hides its content", join({id3_tag(kMpeg1Video), repeat(kAc3Frame, 2)}), "0 | bd.80=3,150"},
        {"ADTS", repeat(frame("FFF1 5080 0C9F FC", 100), 2), "0 | c0=2,143"},
        {"swapped AC-3", repeat(frame("770B 0000 40 08", 256), 2), "0 | bd.80=3,150"},
        {"E-AC-3", repeat(frame("0B77 003F 34 80", 128), 2), "0 | bd.80=3,151"},
        {"MPEG-1 video", kMpeg1Video, "0 | e0=1,2"},
        {"MPEG-2 video after zeros", join({Data(5, 0), kMpeg2Video}), "0 | e0=1,3"},
        {"MPEG-4", from_hex("000001B0 01 000001B5 8913"), "0 | e0=1,4"},
        {"H.263", repeat(frame("00008002 08", 50), 2), "0 | e0=1,5"},
        {"H.264", kH264, "0 | e0=1,10"},
        {"MVC", join({h264::Sps{}.data(), h264::subset_sps(), h264::Pps{}.data(), h264::idr_slice()}), "0 | e0=1,12"},
        {"MVC with a late subset SPS",
         join({kJunk, h264::Sps{}.data(), h264::Pps{}.data(), nal_unit({12}, filler(20000)), h264::subset_sps(),
               h264::idr_slice()}),
         "0 | e0=1,12"},
        {"H.264 after junk", join({kJunk, kH264}), "0 | e0=1,10"},
        {"HEVC", from_hex("00000001 4001 0C01 FFFF 01 60000003 00 90 000003 000003 00 5D"), "0 | e0=12,13"},
        {"VC-1 with pulldown", from_hex("0000010F D3DE27F16788 80 0000010E 10 0000010D C1"), "0 | e0=10,15"},
        {"VC-1 simple profile", from_hex("0000010F 13DE27F16708 80 0000010E 10 0000010D C1"), "refused"},
        {"audio PES", repeat(pes(0xC3, kJunk), 2), "2 | c3=2,0"},
        {"stuffed MPEG-1 packets", repeat(mpeg1_packet(0xE1, kJunk, {.stuffing = 2}), 2), "1 | e1=1,0"},
        {"unbounded video PES", pes(0xE0, kJunk, {.unbounded = true}), "2 | e0=1,0"},
    });
}

TEST(Detection, RefusesForeignFormats) {
    // Accepted behind plain junk, so it would be found here too if the foreign header did not end
    // detection first.
    const Data audio = repeat(kLayer2Frame, 3);
    expect_listings({
        {"GXF", join({from_hex("00000000 01BC 00000160 00000000 E1E2"), audio}),
         "Unsupported stream format (GXF container)"},
        {"WAVE", join({ascii("RIFF1234WAVE"), audio}), "Unknown file type"},
        {"IFO", join({ascii("DVDVIDEO-VTS"), audio}), "Unknown file type"},
        {"DTS-HD", dts_hd_file(), "Unknown file type"},
        {"empty", {}, "refused"},
        {"zeros", Data(5000, 0), "refused"},
    });
}

TEST(Detection, NotesHowFramesAndPacketsAreLaidOut) {
    // Sixteen bytes stand before each AC-3 frame, and the noted frame size of 256 leaves them out.
    Input prefixed(repeat(join({Data(16, 1), kAc3Frame}), 2));
    ASSERT_EQ(prefixed.detect(), OpenResult::opened);
    ASSERT_TRUE(prefixed.media.prefixed_ac3);
    EXPECT_EQ(prefixed.media.prefixed_ac3->frame_size, kAc3Frame.size());
    EXPECT_TRUE(prefixed.media.timing_estimated);

    Input unbounded(pes(0xE0, kJunk, {.unbounded = true}));
    ASSERT_EQ(unbounded.detect(), OpenResult::opened);
    EXPECT_TRUE(unbounded.media.pes_only && unbounded.media.unbounded_video);
}

TEST(Detection, FindsDataBetweenPadding) {
    const Data data = join({Data(1000, 0), mpeg2_pack(), kVideoPes});
    for (const size_t buffer_size : {size_t{4096}, 16 * kMiB}) {
        // Both paddings exceed the scan size by far. 11 MiB fits into the larger buffer and 40 MiB
        // does not, so the zeros end within one buffer or run across several.
        for (const int64_t padding : {11 * kMiB, 40 * kMiB}) {
            Input input(data, padding, buffer_size);
            input.options.stream_mask = 1;
            input.options.scan_size = 100'000;
            ASSERT_EQ(input.detect(), OpenResult::opened);
            // The pack starts at 1000, and its start code begins with zeros itself; the cut has to
            // fall before those, not at the first byte that differs from zero.
            EXPECT_EQ(input.media.files.data_start, 999);
            EXPECT_GE(input.media.files.data_end, std::ssize(data));
            EXPECT_LE(input.media.files.data_end, static_cast<int64_t>(data.size() + buffer_size));
        }
    }
}

TEST(Detection, FindsTheStreamsOfPacks) {
    const auto packs = [](const std::vector<Data>& packets) { return join({mpeg2_pack(0, 3), join(packets)}); };
    const auto lpcm = [](uint8_t format) { return dvd_audio_pes(0xA1, {0, format, 0x80, 1, 2}, {}, 4); };
    const Data subpicture = pes(0xBD, {0x20, 1, 2, 3, 4});
    const Data ac3 = dvd_audio_pes(0x82, kJunk);
    const Data small_map = program_stream_map({{2, 0xE0}});
    // The fuller map replaces a smaller one and holds when the small one returns. But a map that
    // comes twice running ends the search, so small, small, full leaves only 0xE0.
    const Data full_map = program_stream_map({{27, 0xE0}, {129, 0xBD}, {36, 0xE1}});
    Data broken_map = program_stream_map({{27, 0xE5}});
    // Byte 15 is the low byte of the entry's descriptor length, which now claims 200 bytes that
    // the map does not have; the entry is dropped.
    broken_map[15] = 200;
    Data unsealed_map = full_map;
    // The last byte belongs to the CRC, and the entries are expected to count all the same.
    unsealed_map.back() ^= 1;
    // Without a map the streams come in the order of their first packets, each once, and start
    // codes inside a payload count for nothing. With a map, private stream 1 takes its substream
    // from a later packet, as in bd.82, but stays bd=3,0 if a subpicture comes first.
    expect_listings({
        {"MPEG-1", join({mpeg1_pack(), small_map, mpeg1_packet(0xC1, kJunk), mpeg1_packet(0xBD, ac3)}),
         "1 | c1=2,0 bd=0,270"},
        {"MPEG-1 private stream 1 behind more stuffing than the standard's",
         join({mpeg1_pack(), mpeg1_packet(0xC1, kJunk), mpeg1_packet(0xBD, ac3, {.stuffing = 40})}),
         "1 | c1=2,0 bd=0,270"},
        {"a false start code first", join({kJunk, start_code(0xBA), Data(9, 0xFF), packs({kVideoPes})}), "2 | e0=1,0"},
        {"start codes in a payload", packs({pes(0xE0, kAudioPes)}), "2 | e0=1,0"},
        {"DVD", packs({nav_packets(), subpicture, ac3, dvd_audio_pes(0x88, kJunk), lpcm(0x01), ac3}),
         "2 | bf=0,270 bd.20=5,280 bd.82=3,150 bd.88=8,172 bd.a1=4,202"},
        {"no DVD", packs({subpicture, dvd_audio_pes(0x88, kJunk, {}, 2), lpcm(0x21)}), "2 | bd=0,270"},
        {"a payload shorter than its sub-header", packs({pes(0xBD, {0x80}), kAudioPes}), "2 | bd=0,270 c0=2,0"},
        {"the fullest map", packs({small_map, full_map, small_map, ac3}), "2 | e0=1,0 bd.82=3,0 e1=0,0"},
        {"a repeated map is final", packs({small_map, small_map, full_map}), "2 | e0=1,0"},
        {"a subpicture ends the assignment", packs({full_map, subpicture, ac3}), "2 | e0=1,0 bd=3,0 e1=0,0"},
        {"LPCM by its substream", packs({program_stream_map({{0x83, 0xBD}}), lpcm(0x01)}), "2 | bd.a1=4,202"},
        {"a broken map", packs({broken_map, kAudioPes}), "2 | c0=2,0"},
        {"a map whose CRC fails", packs({unsealed_map, kAudioPes}), "2 | e0=1,0 bd=3,0 e1=0,0"},
        {"no streams", packs({system_packet(0xBE, kJunk)}), "refused"},
        {"PVA", join({pva_packet(2, 0, 0, kJunk), pva_packet(1, 0, 0, kJunk), pva_packet(2, 1, 0x10, kAudioPes)}),
         "4 | 1/e0=1,0 2/c0=2,0"},
    });

    Input masked(packs({kAudioPes, kVideoPes, ac3}));
    // Lets classes 1 and 2 through and holds back the AC-3, which is class 3.
    masked.options.stream_mask = 3;
    ASSERT_EQ(masked.detect(), OpenResult::opened);
    EXPECT_EQ(listing(masked.media), "2 | c0=2,0 e0=1,0");
}

/// Adds a PES packet on each of the PIDs 0x20 and 0x21, and enough packets to tell their size.
Data with_streams(TsWriter writer) {
    return writer.unit(0x20, kVideoPes).unit(0x21, kAudioPes).null_packets(6).data();
}

TEST(Detection, FindsTheProgramsOfTransportStreams) {
    const std::vector<PmtEntry> video{{2, 0x20}}, both{{2, 0x20}, {3, 0x21}};
    const char* const kVideoOnly = "3 | 20/e0=1,0";
    const char* const kBoth = "3 | 20/e0=1,0 21/c0=2,0";
    const auto after_pat = [] { return TsWriter().sections(0, pat({{0, 0x10}, {1, 0x30}})); };

    // The 200-byte descriptor makes the section too long for one packet. The head is a pointer of
    // 0 and 183 bytes, which fills a payload of 184.
    const Data map = pmt(1, 0x20, video, descriptor(0x80, Data(200, 1)));
    const Data head = join({{0}, Data(map.begin(), map.begin() + 183)});
    const Data tail(map.begin() + 183, map.end());
    // The pointer equals the length of the tail, so a new section begins right after it. Its
    // program 9 is not in the PAT, so the audio it lists must not show up.
    const Data pointed_tail = join({{static_cast<uint8_t>(tail.size())}, tail, pmt(9, 0x21, both)});
    Data overlong_field = TsWriter().unit(0x21, kVideoPes).data();
    // An adaptation field has at most 183 bytes, so this one leaves no payload. If the PES header
    // behind it were read, PID 0x21 could be listed as video.
    overlong_field[4] = 184;

    // A second PMT counts if it lists more; a third one, after a repeat, does not. An entry of
    // type 3 whose PID has no packets is dropped, while one of type 5 stays. If the first packet
    // on a PID comes from inside a PES packet, the id stays 0. Without a PMT the PIDs are listed
    // as they appear.
    expect_listings({
        {"192 bytes", with_streams(TsWriter(192).program(both)), kBoth},
        {"204 bytes after junk", with_streams(TsWriter(204).raw(kJunk).program(both)), kBoth},
        {"a fuller second PMT", with_streams(TsWriter().program(video).program(both)), kBoth},
        {"an emptier second PMT", with_streams(TsWriter().program(both).program(video)), kBoth},
        {"a third PMT", with_streams(TsWriter().program(video).program(video).program(both)), kVideoOnly},
        {"absent PIDs", with_streams(TsWriter().program({{3, 0x22}, {2, 0x20}, {5, 0x23}})),
         "3 | 20/e0=1,0 23/0=0,270"},
        {"cut inside a PES packet", with_streams(TsWriter().packet(0x20, kJunk).program(video)), "3 | 20/0=1,0"},
        {"a section's tail before the pointer",
         with_streams(after_pat().packet(0x30, head, {true}).packet(0x30, pointed_tail, {true})), kVideoOnly},
        {"sections shorter than their header",
         with_streams(TsWriter()
                          .sections(0, join({from_hex("00B000"), pat({{1, 0x30}})}))
                          .sections(0x30, join({section(2, 1, {0xE0}), pmt(1, 0x20, video)}))),
         kVideoOnly},
        {"an overlong adaptation field", with_streams(TsWriter().program(both).raw(overlong_field)), kBoth},
        {"no PMT",
         with_streams(after_pat().sections(0x40, section(0x42, 1, kJunk)).packet(0x41, kJunk, {.scrambling = 2})),
         "3 | 40/0=0,270 41/0=0,270 20/e0=1,0 21/c0=2,0"},
        {"no streams", TsWriter().null_packets(8).data(), "refused"},
    });
}

TEST(Detection, ProgramsShareTheStreamOfOnePid) {
    // The PAT comes in two sections, and the PMT of program 8 arrives before that of program 7.
    // PID 0x22 has no packets and program 9 no PMT, so the first vanishes and the second is listed
    // empty.
    Input input(with_streams(TsWriter()
                                 .sections(0, join({pat({{7, 0x30}}, 0, 1), pat({{8, 0x30}, {9, 0x31}}, 1, 1)}))
                                 .sections(0x30, pmt(8, 0x21, {{3, 0x21}, {3, 0x22}}))
                                 .sections(0x30, pmt(7, 0x20, {{3, 0x22}, {2, 0x20}, {3, 0x21}}))));
    ASSERT_EQ(input.detect(), OpenResult::opened);
    const Media& media = input.media;
    ASSERT_EQ(listing(media), "3 | 20/e0=1,0 21/c0=2,0 | 21/c0=2,0 |");
    EXPECT_EQ(media.streams.size(), 2U);
    EXPECT_EQ(media.stream_at(0, 1), media.stream_at(1, 0));
    EXPECT_EQ(media.programs[1]->pcr_pid, 0x21);
    // Each of these PIDs notes one program at most: 0x21 has program 8, whose PMT came first,
    // although program 7 lists it too.
    EXPECT_THAT(std::span(media.pid_programs).subspan(0x20, 3), ElementsAre(7, 8, -1));
}

TEST(Detection, ClassifiesPmtEntries) {
    const Data language = descriptor(0x0A, ascii("eng0"));
    // The packet holds junk and no PES header, so the id stays 0 and the listing shows what the
    // PMT entry decides.
    const auto entry = [](uint8_t type, const Data& descriptors, const Data& program_descriptors = {}) {
        return TsWriter()
            .program({{type, 0x20, descriptors}}, program_descriptors)
            .packet(0x20, kJunk)
            .null_packets(6)
            .data();
    };
    // The language decides nothing, so 0x6A makes it AC-3 before BSSD is reached. A descriptor
    // that claims 9 bytes and has 1 is ignored. Type 128 is video by itself but changes with the
    // program's registration. Type 134 becomes class 13 by CUEI with GA94 and class 8 by CUEI with
    // HDMV.
    expect_listings({
        {"the first descriptor that decides", entry(6, join({language, descriptor(0x6A, {0}), registration("BSSD")})),
         "3 | 20/0=3,150"},
        {"a descriptor longer than its loop", entry(6, {0x6A, 9, 0}), "3 | 20/0=0,270"},
        {"AC-3 registered for E-AC-3", entry(135, registration("AC-3")), "3 | 20/0=3,151"},
        {"128 alone", entry(128, {}), "3 | 20/0=1,3"},
        {"128 on a disc", entry(128, {}, registration("HDPR")), "3 | 20/0=4,203"},
        {"128 on tape", entry(128, {}, registration("TSHV")), "3 | 20/0=0,0"},
        {"134 alone", entry(134, {}), "3 | 20/0=0,0"},
        {"134 with cues", entry(134, {}, join({registration("CUEI"), registration("GA94")})), "3 | 20/0=13,340"},
        {"134 on a disc", entry(134, {}, join({registration("CUEI"), registration("HDMV")})), "3 | 20/0=8,172"},
        {"encrypted video", entry(219, descriptor(15, ascii("ec3d"))), "3 | 20/0=1,0"},
        {"the wrong indicator", entry(194, descriptor(15, ascii("ac3d"))), "3 | 20/0=0,0"},
    });
}

TEST(Detection, NotesViewsCuesAndScrambling) {
    const Data cue_descriptors = join({descriptor(0x52, {5}), descriptor(0x8A, {2})});
    // The view index is the low six bits of 0xC3, which is 3. The packet with the PCR on PID 0x20
    // is not scrambled, so the scrambling has to come from the later one that carries the PES
    // packet.
    Input input(TsWriter()
                    .program({{32, 0x20, descriptor(4, {0, 0xC3, 0, 0})}, {32, 0x21}, {134, 0x22, cue_descriptors}},
                             registration("CUEI"))
                    .packet(0x20, {}, {.pcr = 0})
                    .unit(0x20, kVideoPes, {.scrambling = 3})
                    .unit(0x21, pes(0xE0, kJunk, {.scrambling = 1}))
                    .null_packets(6)
                    .data());
    ASSERT_EQ(input.detect(), OpenResult::opened);
    const auto& streams = input.media.streams;
    ASSERT_EQ(streams.size(), 3U);
    EXPECT_EQ(streams[0]->view_index, 3);
    EXPECT_EQ(streams[0]->ts_scrambling, 3);
    EXPECT_EQ(streams[1]->view_index, -1);
    EXPECT_EQ(streams[1]->pes_scrambling, 1);
    // PID 0x22 has no packets at all, yet the cue stream is kept; its tag and type come from the
    // descriptors.
    EXPECT_EQ(streams[2]->component_tag, 5);
    EXPECT_EQ(streams[2]->cue_stream_type, 2);
}

TEST(Detection, WeakDetectionGoesByTheTablesAlone) {
    const Data tables = TsWriter().program({{27, 0x20}, {129, 0x21}}).data();
    // No packet carries the streams, so normal detection has nothing to list, while weak detection
    // takes the entries as they stand, with ids of 0.
    EXPECT_EQ(detect_pushed(tables), "refused");
    EXPECT_EQ(detect_pushed(tables, /*weak=*/true), "3 | 20/0=1,0 21/0=3,150");
    EXPECT_EQ(detect_pushed(with_streams(TsWriter()), /*weak=*/true), "Unable to find a PMT in weak detection mode");

    stream_struct stream{.stream_type = StreamType::h264};
    map_pmt_stream_type(stream);
    EXPECT_EQ(stream.format_code, FormatCode::h264);
    EXPECT_TRUE(stream.is_video());
    // Scrambling alone changes the outcome: the format becomes unsupported.
    stream_struct scrambled{.stream_type = StreamType::h264, .ts_scrambling = 2};
    map_pmt_stream_type(scrambled);
    EXPECT_EQ(scrambled.format.format, FormatCode::unsupported);
}

TEST(Detection, AGrowingFileMayBeTooShort) {
    // The same pack and PES packet are opened when the file is complete; while it grows, the
    // result asks for more data instead.
    for (const Data& data : {TsWriter().program({{2, 0x20}}).data(), join({mpeg2_pack(), kVideoPes})}) {
        Input input(data);
        input.media.files.growing = true;
        EXPECT_EQ(input.detect(), OpenResult::too_short);
    }
    Input junk(repeat(kJunk, 10));
    junk.media.files.growing = true;
    // The 1000 bytes of junk exceed the scan size, so the answer is final although the file grows.
    junk.options.scan_size = 500;
    EXPECT_EQ(junk.detect(), OpenResult::failed);
}

TEST(Detection, TrimsTheLastPacket) {
    const Data pack = join({mpeg1_pack(), mpeg1_packet(0xE0, kJunk)});
    // The payload repeats the letters of the PVA sync word, so a search for a header has to check
    // more than those.
    const Data pva = pva_packet(1, 0, 0, ascii("AVAVAV"));
    // Each first part ends on a packet boundary and each second part has to be cut off. The last
    // two tails claim 256 bytes of payload but have 20 bytes in all.
    for (const auto& [whole, last] : std::vector<std::pair<Data, Data>>{
             {with_streams(TsWriter()), frame("47", 50)},
             {pack, join({pack, filler(600'000)})},
             {repeat(kAudioPes, 3), frame("000001C0 0100", 20)},
             {repeat(pva, 3), frame("4156 0100 5500 0100", 20)},
         }) {
        Input input(join({whole, last}));
        ASSERT_EQ(input.detect(), OpenResult::opened);
        ASSERT_TRUE(trim_data_end(input.media, input.reader));
        // The data end is the index of the last byte, hence one less than the size.
        EXPECT_EQ(input.media.files.data_end, std::ssize(whole) - 1) << listing(input.media);
    }
}

TEST(Detection, FailedReadsAndAllocationsFailIt) {
    const Data data = with_streams(TsWriter().null_packets(30).program({{2, 0x20, registration("none")}}));
    // A run without failures counts the file calls and allocations that the loops below fail one
    // at a time.
    Input sound(data);
    ASSERT_EQ(sound.detect(), OpenResult::opened);
    EXPECT_THAT(sound.recorded.errors, IsEmpty());

    for (size_t call = 0; call < sound.file.calls; ++call) {
        Input input(data);
        input.file.failing_call = call;
        EXPECT_EQ(input.detect(), OpenResult::failed) << call;
    }
    // Starts at the number of allocations an Input makes when it is built, since a failure there
    // would throw outside the EXPECT_THROW.
    for (size_t allocation = Input(data).recorded.allocations; allocation < sound.recorded.allocations; ++allocation) {
        Input input(data);
        input.recorded.failing_allocation = allocation;
        EXPECT_THROW(input.detect(), common::ReportedFailure);
        EXPECT_THAT(input.recorded.errors, testing::Contains(StartsWith("Unable to allocate")));
    }
}

}  // namespace
}  // namespace engine
