/*
 * Tests how DTS audio is recognised, described and cut into frames. Helpers build synthetic core
 * frames and extension substreams bit by bit, so that a test can change one field and leave the
 * rest legal. The header tests parse these bytes directly, the frame test checks where one frame
 * ends and the next begins, and the stream tests push joined frames through a ManagerFeed in
 * pieces of several sizes. The units that come out must not depend on the piece size. Expected
 * sizes and rates follow from the helpers' defaults, so changing a default changes many of the
 * expected numbers.
 */
#include <gmock/gmock.h>

#include <functional>

#include "spl/dts/probe.h"
#include "tests/support/bit_writer.h"
#include "tests/support/dts_crc.h"
#include "tests/support/hosts.h"
#include "tests/support/manager_feed.h"

namespace {

using namespace SPL_DTS;
using namespace test;
using parser_manager::init_struct;

// 60 is the length of substream() with its default asset, and default core frames are 120 bytes,
// so these pieces can end exactly on a frame's edge. SIZE_MAX hands over the stream in one piece.
constexpr size_t kPieceSizes[] = {1, 7, 60, 184, SIZE_MAX};

/// 5.1 channels of 24 bits at 48 kHz and 768 kbit/s.
struct Core {
    uint32_t deficit = 31;
    bool crc = false;
    // A block is 32 samples long, so 16 blocks give the 512 samples that the stream tests expect.
    uint32_t blocks = 16;
    uint32_t size = 120;
    uint32_t sfreq = 13;
    uint32_t rate = 15;
    bool fixed_bit = false;
    std::optional<uint32_t> extension;
    uint8_t fill = 0x55;
};

// Writes the header and fills the frame up to c.size with c.fill, so a distinct fill marks a frame
// by its last byte. The header takes 98 bits, or 114 with the CRC. Blocks and size are stored less
// one: 120 bytes are written as 119.
Data core(const Core& c = {}) {
    BitWriter writer;
    writer.u32(0x7FFE8001).flag(true).bits(5, c.deficit).flag(c.crc).bits(7, c.blocks - 1).bits(14, c.size - 1);
    writer.bits(6, 9).bits(4, c.sfreq).bits(5, c.rate).flag(c.fixed_bit).bits(4, 0);
    writer.bits(3, c.extension.value_or(7)).flag(c.extension.has_value()).flag(false).bits(2, 1).flag(true);
    Data frame = writer.bits(c.crc ? 16 : 0, 0).flag(false).bits(4, 7).bits(2, 0).bits(3, 6).data();
    frame.resize(c.size, c.fill);
    return frame;
}

/// Each 14 bits, with their sign extended to a word.
Data in_14_bit_words(const Data& frame) {
    BitWriter writer;
    // The sign bit times 3 gives 00 or 11, the two bits above the 14. The peek comes first because
    // the chained calls run from left to right. A tail of fewer than 14 bits is dropped, so
    // callers choose a size that divides evenly: 140 bytes are 1,120 bits, or 80 words.
    for (SPL::BitstreamReader reader(frame); reader.BitsLeft() >= 14;)
        writer.bits(2, reader.PeekBits(1) * 3).bits(14, reader.ReadBits(14));
    return writer.data();
}

/// A substream around the header's fields from bStaticFieldsPresent on.
Data wrap_substream(uint32_t index, const std::function<void(BitWriter&)>& write_fields, const Data& asset) {
    // Runs twice, since the header states its own length: first with a dummy size to measure, then
    // with the real one. That works because the size fields have fixed widths. The two zero bytes
    // keep room for the CRC and count towards the length. With substream(0), 154 bits round up to
    // 20 bytes; the CRC makes 22, and an asset of 38 makes 60, stored as 21 and 59.
    const auto header = [&](size_t size) {
        BitWriter writer;
        write_fields(writer.u32(0x64582025).u8(0).bits(2, index).flag(false).u8(size - 1).u16(size + asset.size() - 1));
        return writer.align().u16(0).data();
    };
    return with_dts_header_crcs(join({header(header(1).size()), asset}));
}

/// Lossless audio of 24 bits at 96 kHz, in frames of 1,024 periods of a 48 kHz clock.
Data substream(uint32_t index, uint32_t channels = 8, size_t asset_size = 38) {
    // The mask of index + 1 bits has one bit set, so exactly one 8 bit asset mask follows it. The
    // 9 bit field holds 5 for a descriptor of 6 bytes: counted from that field on, 9 + 6 + 5 + 4 +
    // 8 + 6 + 2 + 8 = 48 bits.
    const auto fields = [&](BitWriter& writer) {
        writer.flag(true).bits(2, 2).bits(3, 1).flag(false).bits(6, 0).bits(index + 1, 1).u8(1).flag(false);
        writer.u16(asset_size - 1).bits(9, 5).bits(6, 0).bits(5, 23).bits(4, 13).u8(channels - 1);
        writer.bits(6, 0).bits(2, 1).u8(0);
    };
    return wrap_substream(index, fields, filler(asset_size));
}

ManagerFeed::Settings probing() {
    return ManagerFeed::probing(common::FormatCode::dts);
}

std::vector<Data> units_of(const ManagerFeed& feed) {
    std::vector<Data> units;
    for (const FedUnit& unit : feed.units) units.push_back(unit.bytes);
    return units;
}

// The order must match the number lists in the stream test. For a default core, 768 kbit/s / 8 =
// 96,000 bytes per second.
auto summary(const init_struct& format) {
    return std::vector<size_t>{format.sample_rate,       format.channels,  format.bits_per_sample,
                               format.samples_per_frame, format.byte_rate, format.frame_bytes};
}

TEST(DtsCore, RefusesForbiddenValuesAndWaitsForCutHeaders) {
    const std::pair<Core, bool> cases[] = {
        {{}, true},
        {{.crc = true}, true},
        {{.blocks = 6, .size = 96, .extension = 6}, true},
        {{.deficit = 30}, false},
        {{.blocks = 5}, false},
        {{.size = 95}, false},
        {{.sfreq = 4}, false},
        {{.fixed_bit = true}, false},
        {{.extension = 1}, false},
    };
    for (const auto& [fields, is_valid] : cases) {
        const Data frame = core(fields);
        SCOPED_TRACE(testing::PrintToString(frame));
        DTSHdr header;
        EXPECT_EQ(header.Parse(frame), is_valid);
        EXPECT_EQ(header.IsInvalid(), !is_valid);
        if (!is_valid) continue;
        EXPECT_EQ(header.GetBitsPerSample(), 24U);
        // The 98 header bits need 13 bytes. The header object has just parsed a whole frame, so a
        // shorter input must also replace that earlier result.
        for (size_t size = 0; size < 13; ++size) {
            header.Parse(common::take(frame, size));
            EXPECT_TRUE(header.NeedMoreData()) << size;
        }
    }
}

TEST(DtsCore, WorksOutAnOpenBitRate) {
    DTSHdr header;
    ASSERT_TRUE(header.Parse(core({.size = 2048, .rate = 29})));
    // Exactly, 2,048 * 8 bits in 512 / 48,000 s would be 1,536,000 bit/s. The expected figure is 5
    // lower, which is what a frame duration rounded to 106,667 units of 100 ns gives.
    EXPECT_EQ(header.bit_rate, 1'535'995U);
}

TEST(DtsSubstream, FindsLowBitRateAudioBehindEveryOptionalField) {
    const auto fields = [](BitWriter& writer) {
        writer.flag(true).bits(2, 2).bits(3, 7).flag(true).bits(36, 0).bits(3, 1).bits(3, 1);
        // Two presentations have masks of two bits each. They hold 3 and 1, three set bits in
        // total, so three asset masks of 8 bits follow.
        writer.bits(2, 3).bits(2, 1).bits(24, 0);
        writer.flag(true).bits(2, 0).bits(2, 0).bits(2, 0).bits(4, 3);  // one mix of three channels
        writer.u16(99).u16(9);

        // The descriptor is 48 bytes long, stored as 47. The fields below take 329 bits, and zeros
        // fill the other 55 so that the second descriptor starts where the length says. Fields
        // added here must stay within 384 bits, or the subtraction wraps.
        const size_t end_of_descriptor = writer.bit_count() + size_t{48} * 8;
        writer.bits(9, 47).bits(3, 0).flag(true).bits(4, 1).flag(true).bytes(ascii("eng"));
        writer.flag(true).bits(10, 1).bytes(ascii("hi")).bits(5, 15).bits(4, 12).u8(6).bits(3, 7);
        writer.flag(true).bits(2, 1).u8(0x4F).bits(3, 1).u8(2).bits(5, 2).bits(3, 5).bits(10, 0).bits(3, 0);
        writer.flag(true).u8(0).flag(true).bits(5, 0).u8(0);
        writer.flag(true).bits(7, 0).bits(2, 3).u8(0).flag(true).bits(18, 0);
        // One row for each of the 7 channels, then 6 and 2 for the embedded downmixes. A row is a
        // mask over the three mix channels with one bit set, and so one 6 bit coefficient.
        for (int row = 0; row < 7 + 6 + 2; ++row) writer.bits(3, 4).bits(6, 0);
        writer.bits(2, 2);
        writer.bits(static_cast<unsigned>(end_of_descriptor - writer.bit_count()), 0);
        writer.bits(9, 5).bits(3, 1).bits(12, 0).u8(1).bits(16, 0);
    };
    const Data lbr = {0x0A, 0x80, 0x19, 0x21, 2, 11, 0x0F, 0, 0, 8, 1, 0x12, 0x00, 0xEE, 0, 0};
    const Data frame = wrap_substream(1, fields, lbr);
    keep_stream_as_seed(common::FormatCode::dts, repeat(frame, 3));
    DTSHDSubStreamHeader header;
    ASSERT_TRUE(header.Parse(frame));
    EXPECT_EQ(header.GetChannels(), 7U);
    EXPECT_EQ(header.assets[1].nuTotalNumChs, 2U);
    // The frame lasts 4,096 periods of a 48 kHz clock, which is 2,048 samples at 24 kHz. The
    // descriptor says 16 bits per sample, stored as 15, so the 24 expected below must come from
    // elsewhere.
    EXPECT_EQ(header.GetSampleRate(), 24000U);
    EXPECT_EQ(header.GetSampleCount(), 2048U);
    EXPECT_EQ(header.GetBitsPerSample(), 24U);
    EXPECT_EQ(header.GetBitRate(), 192'000U);
}

TEST(DtsHdFrame, EndsWhereTheNextBegins) {
    Data damaged = substream(0);
    // Byte 12 lies inside the 22 byte header, so the header's CRC no longer matches.
    damaged[12] ^= 1;
    Data without_sync = core();
    without_sync[0] = 0;
    const size_t whole = core().size() + substream(0).size();
    // Rising substream indices belong to one frame. After a core and its extension the frame ends
    // even if no sync word follows, but without a core the data behind must start with the same
    // index as the frame did: 1, 2, 1 is accepted and 0, 1, 1 is not.
    const std::pair<Data, std::optional<size_t>> cases[] = {
        {join({core(), substream(0), core()}), whole},
        {join({core(), substream(0), ascii("STRMDATA")}), whole},
        {join({core(), substream(0), without_sync}), whole},
        {join({core(), core()}), core().size()},
        {join({substream(1), substream(2), substream(1)}), substream(1).size() + substream(2).size()},
        {join({core(), damaged, core()}), std::nullopt},
        {join({without_sync, substream(0), core()}), std::nullopt},
        {join({substream(0), core()}), std::nullopt},
        {join({substream(1), substream(0)}), std::nullopt},
        {join({substream(0), substream(1), substream(1)}), std::nullopt},
    };
    for (const auto& [data, size] : cases) {
        DTSHDFrame frame;
        EXPECT_EQ(frame.Parse(data) ? std::optional(frame.GetFrameSize()) : std::nullopt, size);
        // A refusal must be final too, not a request for more data.
        EXPECT_FALSE(frame.NeedMoreData());
    }
}

TEST(DtsStream, IsDescribedAndCutIntoFramesWhateverThePieces) {
    struct Case {
        const char* name;
        Data lead;
        Data frame;
        std::vector<size_t> format;
    };
    // The leads are a sync word with no frame behind it, an extension cut off from its core, and
    // filler. Channels come from the extension where there is one: 8 instead of the core's 6.
    // Packing in 14 bits turns 140 bytes into 160 without changing the rate.
    const Case cases[] = {
        {"core", {0x7F, 0xFE, 0x80, 0x01, 0}, core(), {48000, 6, 24, 512, 96000, 120}},
        {"14 bits", {}, in_14_bit_words(core({.size = 140})), {48000, 6, 24, 512, 96000, 160}},
        {"core and extension", substream(0), join({core(), substream(0)}), {48000, 8, 24, 512, 96000, 180}},
        {"two extensions", {}, join({core(), substream(0, 7), substream(1)}), {48000, 8, 24, 512, 96000, 240}},
        {"no core", filler(9), substream(0, 2), {96000, 2, 24, 2048, 0, 60}},
    };
    for (const Case& c : cases) {
        for (size_t piece_size : kPieceSizes) {
            SCOPED_TRACE(testing::Message() << c.name << " in pieces of " << piece_size);
            ManagerFeed scan(probing());
            scan.feed(join({c.lead, repeat(c.frame, 4)}), piece_size);
            ASSERT_TRUE(scan.format);
            EXPECT_EQ(scan.lead_bytes, c.lead.size());
            EXPECT_EQ(units_of(scan), std::vector(4, c.frame));
            EXPECT_EQ(summary(*scan.format), c.format);
            EXPECT_THAT(scan.format->Config(), testing::ElementsAreArray(c.frame));

            // With the format that the scan found, and with only the code that the container gave.
            for (const init_struct& format : {*scan.format, init_struct{.format = common::FormatCode::dts}}) {
                ManagerFeed delivery({.format = format});
                EXPECT_EQ(units_of(delivery.feed(repeat(c.frame, 3), piece_size)), std::vector(3, c.frame));
            }
        }
    }
}

TEST(DtsStream, DamagedFramesAreCutAlikeWhateverThePieces) {
    const Data frame = join({core(), substream(0)});
    const Data no_core = join({substream(0), substream(1)});
    // Each entry lists the units expected, and the stream is simply their concatenation. Filler
    // stays with the frame before it, along with an extension found behind the filler. An
    // extension directly after a complete frame becomes a unit of its own instead.
    const std::vector<Data> cases[] = {
        {frame, join({frame, filler(30), substream(0)}), frame},
        {frame, core(), core(), frame},
        {frame, frame, substream(0), substream(0)},
        {frame, frame, join({frame, filler(3)})},
        {no_core, join({no_core, filler(30), substream(1)}), no_core},
    };
    for (const std::vector<Data>& units : cases) {
        Data stream;
        for (const Data& unit : units) stream = join({stream, unit});
        for (size_t piece_size : kPieceSizes) {
            ManagerFeed feed(probing());
            EXPECT_EQ(units_of(feed.feed(stream, piece_size)), units) << piece_size;
            ASSERT_TRUE(feed.format);
            EXPECT_EQ(feed.format->channels, 8U) << piece_size;
        }
    }
}

// With a single frame no second one can confirm the first, so the end of the stream has to settle
// it.
TEST(DtsStream, AStreamOfOneFrameIsRecognisedAtItsEnd) {
    for (const Data& frame : {join({core(), substream(0)}), substream(0, 2)}) {
        for (const size_t count : {1U, 2U}) {
            for (const size_t piece_size : kPieceSizes) {
                SCOPED_TRACE(testing::Message() << count << " frames in pieces of " << piece_size);
                ManagerFeed feed(probing());
                EXPECT_EQ(units_of(feed.feed(repeat(frame, count), piece_size)), std::vector(count, frame));
                ASSERT_TRUE(feed.format);
                EXPECT_THAT(feed.format->Config(), testing::ElementsAreArray(frame));
            }
        }
    }
}

TEST(DtsStream, StrictCoreProbeFollowsSixFramesOrTheWindowsEnd) {
    std::vector<Data> frames;
    for (uint8_t fill = 1; fill <= 10; ++fill) frames.push_back(core({.fill = fill}));
    // Builds a window from the first count frames, whose fills run from 1 upwards. The frame at
    // index other_size, if given, is replaced by one of 140 bytes.
    const auto window = [&](size_t count, std::optional<size_t> other_size = {}) {
        std::vector<Data> chosen(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(count));
        if (other_size) chosen[*other_size] = core({.size = 140});
        return join(chosen);
    };
    // The probe keeps the sixth frame after the first, or the last one that the window holds. A
    // frame of another size starts the search afresh: two frames of 120 bytes and the odd one of
    // 140 put the first frame at 380. That frame has fill 4, and six further on is fill 10.
    const struct {
        const char* name;
        Data window;
        size_t first_frame;
        uint8_t kept;
    } cases[] = {
        {"the seventh frame", window(10), 0, 7},
        {"the end of the window", window(3), 0, 3},
        {"a third frame of another size", window(10, 2), 2 * 120 + 140, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DTSStreamDescriptor probe;
        ASSERT_TRUE(probe.Probe(c.window, /*strict=*/true));
        EXPECT_EQ(probe.first_frame, c.first_frame);
        EXPECT_EQ(probe.GetHeaderBytes().back(), c.kept);
    }
}

TEST(DtsStream, CoreProbeWaitsForTheWholeFrameThatItKeeps) {
    const Data second = core({.fill = 0x33});
    const Data frames = join({core(), second});
    DTSStreamDescriptor probe;
    // One byte short, the second frame is incomplete, and the first is not accepted in its place.
    EXPECT_FALSE(probe.Probe(common::take(frames, frames.size() - 1), /*strict=*/true));
    ASSERT_TRUE(probe.Probe(frames, /*strict=*/true));
    EXPECT_THAT(probe.GetHeaderBytes(), testing::ElementsAreArray(second));
}

TEST(DtsStream, FramesAfterTheFirstOfAPacketAreTimedByTheirDuration) {
    // 512 samples at 48 kHz, and 2,048 at 96 kHz.
    const std::pair<Data, int64_t> cases[] = {
        {core(), 288'000}, {join({core(), substream(0)}), 288'000}, {substream(0, 2), 576'000}};
    for (const auto& [frame, duration] : cases) {
        ManagerFeed feed(probing());
        feed.put(repeat(frame, 3), {.pts = 9000});
        // The first packet alone would continue at 9,000 + 3 * 288,000 = 873,000, or later for
        // longer frames. The new time must replace that count. Durations are in units of 27 MHz:
        // 512 / 48,000 s is 288,000.
        feed.put(repeat(frame, 2), {.pts = 1'000'000});
        feed.manager.Flush();
        EXPECT_THAT(feed.each(&FedUnit::pts),
                    testing::ElementsAre(9000, 9000 + duration, 9000 + 2 * duration, 1'000'000, 1'000'000 + duration));
        EXPECT_THAT(feed.each(&FedUnit::duration), testing::Each(duration));
    }
}

TEST(DtsStream, UnusualFramesAreReportedOnceToTheHost) {
    RecordingHost host;
    // The settings hold a pointer to this object, so it has to outlive the feed.
    const common::Host messages(&host.callbacks);
    ManagerFeed::Settings settings = probing();
    settings.host = &messages;
    ManagerFeed feed(settings);
    testing::internal::CaptureStdout();
    // Three frames of 32 * 32 = 1,024 samples follow a usual one, yet a single warning is
    // expected, and nothing on standard output.
    feed.feed(join({core(), repeat(core({.blocks = 32}), 3)}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_THAT(host.warnings, testing::ElementsAre("DTS frame sample count 1024"));
}

}  // namespace
