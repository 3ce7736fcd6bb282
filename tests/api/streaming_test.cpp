/*
 * Pushes recordings and synthetic streams into a demuxer in streaming mode and checks that the
 * units match those read from the same bytes as a file. Feed plays the host: it starts the mode,
 * announces its data piece by piece until an announcement is accepted, which means the format is
 * detected, then adds an output for each stream found, announces the rest and ends with done.
 * Units are compared as text listings, one block for each stream. Other tests cover the edges of
 * that sequence: bytes promised but absent, refusing outputs, failed allocations, flush, abort and
 * calls that belong to the other mode.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/aac_writer.h"
#include "tests/support/audio_writer.h"
#include "tests/support/demuxer.h"
#include "tests/support/h264_writer.h"
#include "tests/support/late_audio.h"
#include "tests/support/ts_writer.h"

namespace test {
namespace {

using Bytes = std::span<const uint8_t>;
using Messages = std::vector<std::string>;

constexpr size_t kPacketSize = 188;

/// An instance in streaming mode, and the bytes that it is yet to be given.
struct Feed {
    // No stream is named here, since the streams are known only after detection; add_outputs()
    // goes by what was found. A chunk_size below the size of the data makes the demuxer work
    // through smaller windows.
    explicit Feed(Data content, int32_t chunk_size = 1 << 20, uint32_t flags = 0,
                  const mp2dmux_aux_callbacks_struct& aux = {})
        : data(std::move(content)), input(Fifo::Role::source, chunk_size) {
        demuxer.aux = aux;
        const mp2dmux_sm_init_settings settings{.input = &input.stream, .flags = flags};
        EXPECT_EQ(mp2DemuxStreamModeInit(demuxer.instance(), &settings), 0);
    }

    // Counts on input.bytes keeping what was announced, even after it is read. It therefore
    // doubles as the position in data.
    size_t left() const { return data.size() - input.bytes.size(); }
    // Takes the next piece from the part not yet handed over, cut to what remains: with 1,000
    // bytes of which 600 are held, announce(500) passes the last 400. A size of 0 makes an empty
    // announcement, which can still set off work on bytes already held.
    int32_t announce(size_t size) { return input.announce(Bytes(data).last(left()).first(std::min(size, left()))); }
    /// Announces bytes that the bufstream does not have.
    int32_t promise(uint32_t size, uint32_t id = KV_INFO_PAYLOAD) {
        // The Fifo's bytes are left alone, so left() does not change and the missing bytes can
        // still be supplied later.
        payload_info_struct record{.length = size};
        return input.stream.exchange_info(&input.stream, 0, id, &record, sizeof record);
    }
    /// Announces pieces until one is accepted.
    bool detect(size_t piece_size) {
        // A refused piece stays in the Fifo, so each try has more bytes to go by and the loop
        // ends. False means that the data ran out undetected.
        while (left() > 0)
            if (announce(piece_size) == 0) return true;
        return false;
    }
    // A failed ASSERT leaves only this helper and the calling test goes on, so callers still
    // compare the listings.
    void announce_rest(size_t piece_size) {
        while (left() > 0) ASSERT_EQ(announce(piece_size), 0);
    }

    // Needs a successful detection first, as the stream count comes from the program found.
    void add_outputs(Delivery delivery = Delivery::push) {
        for (int32_t index = 0; index < static_cast<int32_t>(demuxer.program_info().stream_count); ++index) {
            // A deque keeps its elements in place when it grows. The demuxer is given pointers to
            // these streams, which a growing vector would leave dangling.
            const mp2dmux_sm_stream_settings settings{.output = &outputs.emplace_back(delivery).stream,
                                                      .stream_index = index};
            EXPECT_EQ(mp2DemuxStreamModeAddStream(demuxer.instance(), &settings), 0);
        }
    }
    int32_t done(int32_t abort = 0) { return mp2DemuxStreamModeDone(demuxer.instance(), abort); }
    std::string listings() const {
        std::string text;
        // An empty line closes each stream's block, the same layout as listings_of(), so that the
        // two texts can be compared directly. Two streams without units give two line breaks.
        for (const Output& output : outputs) text += listing(output.units) + '\n';
        return text;
    }

    Data data;
    Fifo input;
    std::deque<Output> outputs;
    // Declared last and so destroyed first, while the input and the outputs whose streams it was
    // given still exist.
    Demuxer demuxer;
};

Data clip(const char* name = "mpeg2_mp2.ts") {
    return read_file(data_path(name));
}

std::string listings_of(Demuxer& demuxer) {
    std::string text;
    for (int32_t index = 0; index < static_cast<int32_t>(demuxer.program_info().stream_count); ++index)
        text += listing(demuxer.read({.stream_index = index})) + '\n';
    return text;
}

std::string file_listings(const char* name = "mpeg2_mp2.ts") {
    Demuxer demuxer;
    demuxer.settings.skip_index = 1;
    EXPECT_EQ(demuxer.open(data_path(name)), 0);
    return listings_of(demuxer);
}

/// Pushed in pieces of one byte up to many packets, the bytes give `expected`, the listings of their file.
void expect_pushed_listings(const Data& data, const std::string& expected) {
    for (const size_t piece_size : {1U, 7U, 188U, 4096U}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece_size);
        Feed feed(data);
        ASSERT_TRUE(feed.detect(piece_size));
        // Outputs are added after some bytes have been taken in, yet must get the units from the
        // first byte on. That works because the accepted announcement itself delivers nothing.
        feed.add_outputs();
        feed.announce_rest(piece_size);
        EXPECT_EQ(feed.done(), 0);
        EXPECT_EQ(feed.listings(), expected);
    }
}

TEST(Streaming, PiecesAndWindowsOfAnySizeGiveTheUnitsOfTheFile) {
    // Not a multiple of the packet size: 53 packets of 188 bytes make 9,964, so a window of 10,001
    // ends 37 bytes into the next.
    constexpr int32_t kSmallWindow = 10'001;
    for (const char* name : {"mpeg2_mp2.ts", "mpeg2_mp2.mpg", "mpeg1_mp2.mpg", "mpeg2_ac3.vob", "h264_aac.ts",
                             "lpcm.m2ts", "h264.h264", "mpeg2.m2v", "aac_main.aac"}) {
        const std::string expected = file_listings(name);
        // Pieces of 187 bytes shift by one byte against each 188-byte packet, and pieces of
        // 100,000 span about ten windows.
        for (const size_t piece_size : {1U, 187U, 100'000U}) {
            for (const Delivery delivery : {Delivery::push, Delivery::push_direct}) {
                SCOPED_TRACE(std::string(name) + " in pieces of " + std::to_string(piece_size));
                Feed feed(clip(name), kSmallWindow);
                // Detection has to succeed at the first announcement here, from at most one window
                // and at most three quarters of the clip.
                ASSERT_EQ(feed.announce(std::min<size_t>(feed.left() / 4 * 3, kSmallWindow)), 0);
                feed.add_outputs(delivery);
                feed.announce_rest(piece_size);
                // Measured before done: the demuxer must keep up with the feed and leave no more
                // than a short tail unread.
                EXPECT_LT(feed.input.pending(), 2048U);
                EXPECT_EQ(feed.done(), 0);
                EXPECT_EQ(feed.listings(), expected);
                // The demuxer reads the host's memory and must not have changed it.
                EXPECT_EQ(feed.input.bytes, feed.data);
                EXPECT_EQ(feed.demuxer.host.errors, Messages{});
            }
        }
    }
}

TEST(Streaming, AdtsWhosePayloadsDoNotParseGivesEveryFrameInPiecesOfAnySize) {
    // As encrypted: the headers are in the clear.
    const Data frames = repeat(Adts{}.frame(Data(300, 1)), 100);
    MemoryFile file{frames};
    Demuxer demuxer;
    demuxer.settings.skip_index = 1;
    ASSERT_EQ(demuxer.open(file), 0);
    const std::vector<Unit> units = demuxer.read({});
    ASSERT_EQ(units.size(), 100U);
    // With a single stream the expected text is its listing and the empty line that
    // Feed::listings() puts after each block.
    expect_pushed_listings(frames, listing(units) + '\n');
}

TEST(Streaming, AnSpsWhoseVuiEndsEarlyGivesTheUnitsOfTheFile) {
    using namespace h264;
    constexpr uint16_t kVideoPid = 0x100;
    constexpr int64_t kFrameTicks = 3600;
    TsWriter ts;
    ts.program({{27, kVideoPid}});
    for (uint32_t frame = 0; frame < 12; ++frame) {
        // Every fourth picture is an IDR picture with fresh parameter sets, and frame_num starts
        // again at 0 there.
        const uint32_t frame_num = frame % 4;
        const Data picture =
            frame_num == 0 ? join({Sps{.vui_bits = 40}.data(), Pps{}.data(), idr_slice()}) : p_slice(frame_num);
        // The PCR is given in 27 MHz ticks and the PTS in 90 kHz ticks, hence the factor of 300:
        // frame 1 has a PTS of 3,600 and a PCR of 1,080,000.
        ts.unit(kVideoPid, pes(0xE0, join({delimiter(), picture}), {.pts = kFrameTicks * frame}),
                {.pcr = 300 * kFrameTicks * frame});
    }
    MemoryFile file(ts.data());
    Demuxer demuxer;
    demuxer.settings.skip_index = 1;
    ASSERT_EQ(demuxer.open(file), 0);
    ASSERT_EQ(uint32_t{demuxer.format(0).format_code}, KV_FORMAT_H264);
    const std::string expected = listings_of(demuxer);
    // One line for each of the 12 pictures, and the empty line that ends the stream's block.
    EXPECT_EQ(std::ranges::count(expected, '\n'), 12 + 1);

    expect_pushed_listings(ts.data(), expected);
}

TEST(Streaming, FramesThatNeverConfirmTheFormatOfTheTablesGoOutByItAsFromAFile) {
    // Each frame but the last has lost its tail, as where packets were dropped, so no frame follows another.
    constexpr uint16_t kAudioPid = 0x101;
    constexpr int64_t kFrameTicks = 2880;
    constexpr size_t kFrames = 8;
    const Data frame = ac3_frame();
    TsWriter ts;
    ts.program({{129, kAudioPid}});
    for (size_t index = 0; index < kFrames; ++index) {
        // The first seven frames are cut to 100 bytes and the eighth is whole, so no header is
        // found where the frame before it says that the next should be.
        const Data bytes = index + 1 < kFrames ? Data(frame.begin(), frame.begin() + 100) : frame;
        const int64_t pts = kFrameTicks * static_cast<int64_t>(index);
        ts.unit(kAudioPid, pes(0xBD, bytes, {.pts = pts}), {.pcr = 300 * pts});
    }
    MemoryFile file(ts.data());
    Demuxer demuxer;
    demuxer.settings.skip_index = 1;
    ASSERT_EQ(demuxer.open(file), 0);
    const std::string expected = listings_of(demuxer);
    // Guards against comparing nothing with nothing: one line break ends the block, so more than
    // two mean at least two units.
    ASSERT_GT(std::ranges::count(expected, '\n'), 2);

    expect_pushed_listings(ts.data(), expected);
}

TEST(Streaming, MpegAudioGivesTheFramesOfTheFile) {
    struct File {
        const char* name;
        Data data;
        size_t frames;
    };
    // The counts leave the tags out, though the APE tag contains what looks like a frame header: a
    // reader that took it for audio would give a unit too many.
    const File files[] = {
        {"Layer III before a tag", join({join(layer3_48k_frames(300)), ape_tag_with_frame_header()}), 300},
        {"Layer II before a tag", join({repeat(layer2_frame(0x55), 300), ape_tag_with_frame_header()}), 300},
        {"Layer III of the tag's kind before it and ID3v1",
         join({join(layer3_frames(300)), ape_tag_with_frame_header(), id3v1_tag()}), 300},
        {"Layer III that never pads", join(unpadded_layer3_frames(385)), 385},
        {"Layer III at 48, 22.05 and 48 kHz",
         join({join(layer3_48k_frames(100)), join(unpadded_layer3_frames(100)), join(layer3_48k_frames(100))}), 300},
    };
    for (const auto& [name, data, frames] : files) {
        MemoryFile file(data);
        Demuxer demuxer;
        demuxer.settings.skip_index = 1;
        ASSERT_EQ(demuxer.open(file), 0);
        const std::vector<Unit> units = demuxer.read({});
        EXPECT_EQ(units.size(), frames) << name;
        const std::string expected = listing(units) + '\n';
        SCOPED_TRACE(name);
        expect_pushed_listings(data, expected);
    }
}

TEST(Streaming, AudioBehindTwentySecondsOfOtherBytesGivesTheFramesOfTheFile) {
    using enum LateAudio::Codec;
    using enum LateAudio::Prefix;
    for (const LateAudio& stream :
         {LateAudio{aac, noise}, LateAudio{layer2, zeros}, LateAudio{layer3, noise, LateAudio::Container::program}}) {
        SCOPED_TRACE(stream.name());
        const Data data = stream.data();
        MemoryFile file(data);
        Demuxer demuxer;
        demuxer.settings.skip_index = 1;
        demuxer.settings.scan_size_mb = 1;
        ASSERT_EQ(demuxer.open(file), 0);
        const std::vector<Unit> units = demuxer.read({});
        EXPECT_EQ(units.size(), LateAudio::kFrames);
        expect_pushed_listings(data, listing(units) + '\n');
    }
}

TEST(Streaming, TheDetectingAnnouncementDeliversNothingAndOnlyAnAbortDropsItsBytes) {
    // Done and close deliver what is held, while abort and free drop it. Each way must leave the
    // feed able to go on to open a file, as the last check shows.
    enum class End { done, close, abort, free };
    for (const End end : {End::done, End::close, End::abort, End::free}) {
        Feed feed(clip(), 10'001);
        int packets = 0;
        const mp2dmux_psi_callback_settings callback{
            .pid = 0,
            .data_callback = [](void* count, const uint8_t*, int32_t) { ++*static_cast<int*>(count); },
            .context = &packets};
        ASSERT_EQ(mp2DemuxAddPSICallback(feed.demuxer.instance(), &callback), 0);
        ASSERT_EQ(feed.announce(feed.left()), 0);
        feed.add_outputs();
        // An announcement of another kind is accepted, but it must not set off delivery of the
        // bytes held since detection: all of them are still pending afterwards, and the PSI
        // callback has not run.
        EXPECT_EQ(feed.promise(100, KV_INFO_TIMING), 0);
        EXPECT_EQ(feed.input.pending(), feed.data.size());
        EXPECT_EQ(packets, 0);

        // The pointer is taken out of the demuxer, so that neither its clean-up nor the calls
        // below use the freed instance.
        if (end == End::free) mp2DemuxFree(std::exchange(feed.demuxer.made, nullptr));
        if (end == End::close) mp2DemuxClose(feed.demuxer.instance());
        // After a close or a free there is no session left to end, and done still answers 0.
        EXPECT_EQ(feed.done(end == End::abort), 0);
        const bool drains = end == End::done || end == End::close;
        EXPECT_EQ(feed.listings(), drains ? file_listings() : "\n\n");
        EXPECT_EQ(packets > 0, drains);
        EXPECT_EQ(feed.demuxer.open(data_path("layer3.mp3")), 0);
    }
}

TEST(Streaming, APacksClockOutlastsTheEndOfAWindow) {
    const auto clocks = [](size_t piece_size) {
        Feed feed(clip("mpeg2_mp2.mpg"));
        feed.announce(4096);
        feed.add_outputs();
        feed.announce_rest(piece_size);
        std::vector<int64_t> found;
        for (const Unit& unit : feed.outputs.at(0).units) found.push_back(int64_t{unit.timing.clock});
        return found;
    };
    // Compares two pushed runs with each other. In pieces of one byte, a pack header and the units
    // after it arrive in different announcements, so the clock has to be carried from one to the
    // next.
    EXPECT_EQ(clocks(1), clocks(100'000));
}

TEST(Streaming, DetectionWaitsForTheContainerAndStartsAfreshEachTime) {
    const Data video = clip("mpeg2.m2v");
    const Data head(video.begin(), video.begin() + 1000);
    // The last two cases are just two packets each, built without a pack header or tables, so the
    // container has to be recognized from the packet headers.
    const std::pair<Data, uint32_t> cases[] = {
        {clip("mpeg2_mp2.ts"), KV_SYSTEM_TRANSPORT},
        {clip("lpcm.m2ts"), KV_SYSTEM_TRANSPORT},
        {clip("mpeg2_ac3.vob"), KV_SYSTEM_PROGRAM},
        {join({pes(0xE0, head), pes(0xE0, head)}), KV_SYSTEM_PROGRAM},
        {join({pva_packet(1, 1, 0, head), pva_packet(1, 2, 0, head)}), KV_SYSTEM_PVA},
    };
    for (const auto& [data, system] : cases) {
        SCOPED_TRACE(data.size());
        Feed feed(data);
        ASSERT_TRUE(feed.detect(7));
        EXPECT_EQ(uint32_t{feed.demuxer.file_info().system_stream_type}, system);
        // With pieces of 7 bytes, refused tries may come before the accepted one. A program left
        // over from such a try would make this count more than 1.
        EXPECT_EQ(uint32_t{feed.demuxer.file_info().program_count}, 1U);
        EXPECT_GE(uint32_t{feed.demuxer.program_info().stream_count}, 1U);
    }
}

TEST(Streaming, APacketLongerThanTheWindowIsKnownByItsHeader) {
    // Fits the 16-bit length field of a PES packet, which ends at 65,535, but is nearly twice the
    // window. No window can therefore hold a whole packet together with the start of the next.
    constexpr size_t kPackSize = 60'000;
    constexpr int32_t kWindow = 32'768;
    const Data video = repeat(clip("mpeg2.m2v"), 13);
    Data data;
    for (size_t at = 0; at < video.size(); at += kPackSize) {
        const Bytes piece = Bytes(video).subspan(at, std::min(kPackSize, video.size() - at));
        data += join({mpeg2_pack(), pes(0xE0, Data(piece.begin(), piece.end()))});
    }
    MemoryFile file(data);
    Demuxer whole;
    whole.settings.skip_index = 1;
    ASSERT_EQ(whole.open(file), 0);

    Feed feed(data, kWindow);
    // One window must be enough: waiting for a second packet header would never succeed.
    ASSERT_EQ(feed.announce(kWindow), 0);
    EXPECT_EQ(uint32_t{feed.demuxer.file_info().system_stream_type}, uint32_t{KV_SYSTEM_PROGRAM});
    feed.add_outputs();
    feed.announce_rest(kWindow);
    EXPECT_EQ(feed.done(), 0);
    EXPECT_EQ(feed.listings(), listing(whole.read({})) + '\n');
}

TEST(Streaming, AFormatThatDetectionDidNotSeeIsLearntOnTheWay) {
    Feed feed(clip("aac_main.aac"));
    ASSERT_TRUE(feed.detect(1));
    feed.add_outputs();
    feed.announce_rest(1);
    // Checked before done, so the format must have been learnt from the announced bytes and not
    // while draining.
    EXPECT_TRUE(feed.demuxer.format(0).format_block != nullptr);
    feed.done();
    EXPECT_EQ(feed.listings(), file_listings("aac_main.aac"));
}

TEST(Streaming, AFeedOfTinyPiecesThatIsNeverDetectedTakesLinearTime) {
    // A search through everything held after each byte would cover 400,000 * 400,000 / 2 bytes, so
    // a refused try must not be repeated at each announcement.
    Feed feed(Data(400'000, 0x55));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(feed.detect(1));
    // Trying every time would look through 80 GB.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(Streaming, WeakDetectionGoesByTheTables) {
    const Data tables = TsWriter().program({{27, 0x100}, {129, 0x101}, {6, 0x102}}).data();
    Feed listed(join({TsWriter().null_packets(2).data(), tables}), 1 << 20, KV_STREAM_MODE_WEAK_DETECTION);
    EXPECT_EQ(listed.announce(2 * kPacketSize), -1);
    EXPECT_EQ(listed.demuxer.host.errors, Messages{"Unable to find a PMT in weak detection mode"});
    // The same session goes on after the refusal. No media packets follow the tables, so the
    // formats below can come only from the stream types in the PMT.
    ASSERT_EQ(listed.announce(tables.size()), 0);
    for (int32_t index = 0; const uint32_t format : {10U, 150U, 270U})
        EXPECT_EQ(uint32_t{listed.demuxer.format(index++).format_code}, format);

    for (const char* name : {"h264_aac.ts", "lpcm.m2ts"}) {
        Feed feed(clip(name), 1 << 20, KV_STREAM_MODE_WEAK_DETECTION);
        ASSERT_TRUE(feed.detect(kPacketSize));
        feed.add_outputs();
        feed.announce_rest(1000);
        EXPECT_TRUE(feed.demuxer.format(0).format_block != nullptr) << name;
        feed.done();
        EXPECT_EQ(feed.listings(), file_listings(name)) << name;
    }
}

TEST(Streaming, PacketsWhoseParityBeginsLikeASyncByteKeepTheirSize) {
    // The tables come twice, so that weak detection could read them from the first few packets.
    const Data clip_bytes = clip("h264_aac.ts");
    const Data tables(clip_bytes.begin(), clip_bytes.begin() + 2 * kPacketSize);
    Data data = with_parity(join({tables, clip_bytes}));
    // About one stream in 256 is like this.
    data[kPacketSize] = 0x47;
    MemoryFile file{data};
    Demuxer demuxer;
    demuxer.settings.skip_index = 1;
    ASSERT_EQ(demuxer.open(file), 0);
    EXPECT_EQ(demuxer.file_info().ts_packet_size, 204);
    const std::string expected = listings_of(demuxer);
    // Shows that the doubled tables and the altered parity byte change no unit, so the plain clip
    // remains a valid reference.
    ASSERT_EQ(expected, file_listings("h264_aac.ts"));

    for (const size_t piece_size : {1U, 188U, 4096U}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece_size);
        Feed feed(data, 1 << 20, KV_STREAM_MODE_WEAK_DETECTION);
        ASSERT_TRUE(feed.detect(piece_size));
        EXPECT_EQ(feed.demuxer.file_info().ts_packet_size, 204);
        feed.add_outputs();
        feed.announce_rest(piece_size);
        EXPECT_EQ(feed.done(), 0);
        EXPECT_EQ(feed.listings(), expected);
    }
}

TEST(Streaming, MoreAnnouncedThanThereIsEndsWithWhatThereIs) {
    Feed feed(clip());
    ASSERT_EQ(feed.announce(feed.left()), 0);
    feed.add_outputs();
    feed.promise(5000);
    // The input is already short by 5,000 bytes, so a further promise fails. Done still succeeds
    // and delivers all that did arrive.
    EXPECT_EQ(feed.promise(1), -1);
    EXPECT_EQ(feed.done(), 0);
    EXPECT_EQ(feed.listings(), file_listings());
}

TEST(Streaming, MoreAnnouncedThanThereIsLeavesACutPacketWithTheHostUntilItsRestArrives) {
    constexpr size_t kCut = 100;
    Feed feed(clip());
    // Half of the packets, rounded down to whole ones: 1,001 packets would give 500, or 94,000
    // bytes.
    const size_t detected = feed.data.size() / kPacketSize / 2 * kPacketSize;
    ASSERT_EQ(feed.announce(detected), 0);
    feed.add_outputs();
    // The host takes in bytes without announcing them.
    const auto hold = [&](size_t size) {
        // Since left() is measured by input.bytes, these bytes count as handed over and would not
        // be announced again.
        const Bytes more = Bytes(feed.data).subspan(feed.input.bytes.size(), size);
        feed.input.bytes.insert(feed.input.bytes.end(), more.begin(), more.end());
    };
    hold(3 * kPacketSize + kCut);
    // Promises the whole second half while only three packets and 100 bytes of it are there. The
    // whole packets are taken and the 100 bytes stay pending.
    EXPECT_EQ(feed.promise(static_cast<uint32_t>(feed.data.size() - detected)), 0);
    EXPECT_EQ(feed.input.pending(), kCut);
    hold(feed.left());
    // The promise above already covered these bytes, so an empty announcement is enough to have
    // them read.
    EXPECT_EQ(feed.promise(0), 0);
    EXPECT_EQ(feed.done(), 0);
    EXPECT_EQ(feed.listings(), file_listings());
}

TEST(Streaming, AFailureLastsUntilAFlushWhichDropsAllThatWasUnfinished) {
    Feed feed(join({clip(), clip()}));
    // Half of the data is exactly one clip. The flush later drops that one, and what remains is a
    // complete clip whose listings are those of the file.
    ASSERT_EQ(feed.announce(feed.left() / 2), 0);
    feed.add_outputs();
    feed.outputs[0].capacity = 3;
    // Adds no bytes, but delivers those held since detection, and the limited output refuses part
    // of them.
    EXPECT_EQ(feed.announce(0), -1);
    feed.outputs[0].capacity.reset();
    // The output has room again, yet the failure stays until the flush.
    EXPECT_EQ(feed.announce(0), -1);

    EXPECT_EQ(mp2DemuxStreamModeFlush(feed.demuxer.instance()), 0);
    EXPECT_EQ(feed.input.pending(), 0U);
    for (Output& output : feed.outputs) output.units.clear();
    feed.announce_rest(1000);
    EXPECT_EQ(feed.done(), 0);
    EXPECT_EQ(feed.listings(), file_listings());
}

TEST(Streaming, DoneTellsOfUnitsThatItCouldNotDeliver) {
    Feed feed(clip());
    ASSERT_EQ(feed.announce(feed.left()), 0);
    feed.add_outputs();
    feed.outputs[0].capacity = 3;
    EXPECT_EQ(feed.done(), 1);
    // Done has ended the session even though it reported a failure, so the input no longer accepts
    // announcements.
    EXPECT_EQ(feed.promise(0), -1);
}

TEST(Streaming, AFailedAllocationIsAnsweredWithAFailureOrCostsNothing) {
    const std::string expected = file_listings();
    for (size_t failing = 0;; ++failing) {
        Feed feed(clip());
        RecordingHost& host = feed.demuxer.host;
        // Counted from the allocations made so far, so those of the set-up succeed and round n
        // fails the announcement's allocation number n, from 0.
        host.failing_allocation = host.allocations + failing;
        // The loop ends with the first round whose announcement succeeds, so the number of
        // allocations need not be written down here.
        if (feed.announce(feed.left()) == 0) break;
        EXPECT_EQ(uint32_t{feed.demuxer.file_info().program_count}, 0U);
        // The bytes of the failed announcement are still held, so an empty one repeats the
        // detection, and nothing may be missing from the units.
        ASSERT_EQ(feed.announce(0), 0);
        feed.add_outputs();
        EXPECT_EQ(feed.done(), 0);
        EXPECT_EQ(feed.listings(), expected);
    }
}

TEST(Streaming, EachModeRefusesTheFunctionsOfTheOther) {
    Feed feed(clip());
    mp2dmux_instance_t* instance = feed.demuxer.instance();
    const mp2dmux_parser_settings parser_settings{};
    EXPECT_EQ(feed.demuxer.open("name"), 1);
    EXPECT_EQ(mp2DemuxNewParser(instance, &parser_settings), 0);
    EXPECT_EQ(mp2DemuxPush(instance, 1), -1);
    EXPECT_EQ(mp2DemuxUpdateFilesize(instance, 0, 1), 1);
    mp2DemuxFreeParser(instance, 1);
    // Taking the messages out empties the list, so the check at the end sees only those of the
    // second half. The five calls above leave four messages.
    EXPECT_EQ(std::exchange(feed.demuxer.host.errors, {}), Messages(4, "Not allowed in streaming mode"));

    EXPECT_EQ(feed.done(), 0);
    // The mode is checked before the settings: the null pointer gets the message about the mode.
    EXPECT_EQ(mp2DemuxStreamModeAddStream(instance, nullptr), 1);
    EXPECT_EQ(mp2DemuxStreamModeFlush(instance), 1);
    EXPECT_EQ(feed.demuxer.host.errors, Messages(2, "Not allowed in non streaming mode"));
}

/// A host's own cipher, which undoes itself.
void invert(void* /*context*/, uint8_t* bytes, uint32_t size) {
    for (uint8_t& byte : std::span(bytes, size)) byte = static_cast<uint8_t>(~byte);
}

Data scrambled(Data stream) {
    for (size_t at = 0; at < stream.size(); at += kPacketSize) {
        uint8_t* packet = &stream[at];
        // Looks at the upper five bits of the PID, so PIDs 0x100 to 0x1FF are scrambled and the
        // PAT on PID 0 stays readable.
        const bool is_media = (packet[1] & 0x1F) == 1;
        // An adaptation field adds its length byte and its content to the four header bytes. A
        // length of 183 gives 188: the packet has no payload and is left as it is.
        const size_t header_size = (packet[3] & 0x20) != 0 ? 5U + packet[4] : 4U;
        if (!is_media || header_size == kPacketSize) continue;
        // Sets the upper of the two scrambling control bits, which reads as 2 and is what
        // ts_scrambling is checked for below.
        packet[3] |= 0x80;
        invert(nullptr, packet + header_size, static_cast<uint32_t>(kPacketSize - header_size));
    }
    return stream;
}

TEST(Streaming, AScrambledFeedIsDecryptedWithoutWritingToTheHostsBytes) {
    // Static, because the provider returns its address, and because a lambda without captures can
    // still name it.
    static ts_decryptor_struct decryptor{.decrypt = invert};
    const auto provide = [](void*, const mp2dmux_program_info_struct*, const mp2dmux_stream_format_struct*) {
        return &decryptor;
    };
    Feed feed(scrambled(clip()), 1 << 20, 0, {.decryptor_provider = provide});
    ASSERT_EQ(feed.announce(feed.left() / 2), 0);
    EXPECT_EQ(feed.demuxer.format(0).ts_scrambling, 2);
    feed.add_outputs();
    feed.announce_rest(1000);
    EXPECT_EQ(feed.done(), 0);
    EXPECT_EQ(feed.listings(), file_listings());
    // The cipher works in place, so unchanged host bytes show that the demuxer gave it a copy.
    EXPECT_EQ(feed.input.bytes, feed.data);
}

TEST(Streaming, TimesElementaryAudioFromItsFirstFrame) {
    constexpr int64_t kFrameTicks = 705'306;
    constexpr size_t kFrames = 100;
    Feed feed(join({id3_tag(20'000), join(layer3_frames(kFrames))}));
    ASSERT_EQ(feed.announce(feed.left() / 2), 0);
    feed.add_outputs();
    feed.announce_rest(1000);
    EXPECT_EQ(feed.done(), 0);
    const std::vector<Unit>& units = feed.outputs.at(0).units;
    ASSERT_EQ(units.size(), kFrames);
    // The first unit is due at 0, so the tag in front takes up no time. The tolerance is a
    // hundredth of one frame and does not grow with the number, so rounding errors may not add up
    // over the 100 frames.
    for (int64_t number = 0; const Unit& unit : units)
        EXPECT_NEAR(unit.payload.pts, number++ * kFrameTicks, kFrameTicks / 100);
}

}  // namespace
}  // namespace test
