/*
 * Checks MPEG audio at three levels: one header turned into a size and a duration, the probe that
 * decides whether bytes are such a stream, and the parser manager that cuts a stream into units.
 * The manager tests send their data through ManagerFeed, mostly in pieces of several sizes, and
 * compare the sizes, times and lead_bytes it gathers. Chance bytes can look like a header, so
 * several inputs plant false ones that must not become units.
 */
#include <gmock/gmock.h>

#include "spl/aes/probe.h"
#include "tests/support/bit_writer.h"
#include "tests/support/manager_feed.h"

namespace {

using namespace SPL_AES;
using namespace test;
using common::FormatCode;
using testing::ElementsAre;

/// MPEG-1 layer II at 48 kHz and 64 kbit/s, in stereo.
constexpr uint32_t kLayer2 = 0xFFFD4400;
// 144 * 64000 / 48000 = 192 bytes. The 1152 samples of such a frame last 648,000 ticks of 27 MHz.
constexpr size_t kLayer2Size = 192;

Data frame(uint32_t header = kLayer2, size_t size = kLayer2Size) {
    // The size includes the four header bytes, so it must be at least 4 or the subtraction wraps
    // round. It need not be the size that the header states, which is how the tests cut a frame
    // short.
    return join({BitWriter().u32(header).data(), filler(size - 4)});
}

TEST(MpegAudio, HeaderGivesSizeAndDuration) {
    struct Case {
        uint32_t header;
        size_t size;
        double samples;
        double sample_rate;
    };
    const Case cases[] = {
        {0xFFFB9000, 417, 1152, 44100}, {0xFFFB9200, 418, 1152, 44100}, {0xFFFF1800, 48, 384, 32000},
        {0xFFFF1200, 36, 384, 44100},   {0xFFF38400, 192, 576, 24000},  {0xFFF58400, 384, 1152, 24000},
        {0xFFE34400, 192, 576, 12000},
    };
    for (const Case& c : cases) {
        AESHdr header;
        // The data is 192 bytes long even where the header states 418, so a header has to parse
        // before its frame is complete.
        ASSERT_TRUE(header.Parse(frame(c.header)));
        EXPECT_EQ(header.GetFrameSize(), c.size);
        EXPECT_DOUBLE_EQ(header.GetDuration(), c.samples * 27e6 / c.sample_rate);
    }
    // In turn: bit rate index 0, bit rate index 15, sample rate index 3, the reserved version, the
    // reserved layer, and a sync word with one of its eleven bits cleared.
    for (uint32_t reserved : {0xFFFB0000, 0xFFFBF000, 0xFFFB9C00, 0xFFEB9000, 0xFFF99000, 0xFFDB9000})
        EXPECT_FALSE(AESHdr().Parse(frame(reserved))) << std::hex << reserved;
}

TEST(MpegAudio, StrictProbeNeedsSevenFramesInARowAndLenientOneAtTheStart) {
    const auto probe = [](const Data& data, bool strict) { return AESStreamDescriptor().Probe(data, strict); };
    EXPECT_TRUE(probe(repeat(frame(), 7), true));
    EXPECT_FALSE(probe(repeat(frame(), 6), true));
    // Twelve frames in all, but the odd byte after the sixth breaks the row, so the count has to
    // start again.
    EXPECT_FALSE(probe(repeat(join({repeat(frame(), 6), filler(1)}), 2), true));
    EXPECT_TRUE(probe(frame(), false));
    EXPECT_TRUE(probe(join({frame(), filler(9), frame(), filler(9)}), false));
    EXPECT_FALSE(probe(join({filler(1), frame()}), false));
}

TEST(MpegAudio, FalseSyncBeforeTheFirstFrameIsLeftOutWhateverThePieces) {
    // The header promises 417 bytes, but the real frames begin after 100. Offset 417 lies inside
    // the second of them, so nothing confirms the false header.
    const Data lead = frame(0xFFFB9000, 100);
    for (size_t piece_size : {1, 3, 184, 5000}) {
        ManagerFeed feed(ManagerFeed::probing(FormatCode::mpeg2_audio));
        feed.feed(join({lead, repeat(frame(), 9)}), piece_size);
        ASSERT_TRUE(feed.format);
        EXPECT_EQ(feed.format->format, FormatCode::mpeg1_audio);
        // Two channels of 1152 samples at two bytes each; the byte rate below is 64000 / 8.
        EXPECT_EQ(feed.format->pcm_frame_bytes, 2U * 1152 * 2);
        EXPECT_EQ(feed.format->byte_rate, 8000U);
        EXPECT_THAT(feed.format->Config(), ElementsAre(0xFF, 0xFD, 0x44, 0));
        EXPECT_EQ(feed.lead_bytes, lead.size());
        EXPECT_EQ(feed.each(&FedUnit::size), std::vector<uint32_t>(9, kLayer2Size));
    }
}

TEST(MpegAudio, AFrameOfAnotherKindOrBehindOtherBytesCountsOnlyWhereTheStreamGoesOnInIt) {
    // Layer III at 44.1 kHz, 417 bytes, among frames of Layer II at 48 kHz, 192 bytes.
    const Data foreign = join({filler(10), frame(0xFFFB9000, 20)});
    // A header of the stream's own kind behind bytes that are no frame, its frame cut short.
    const Data lone = join({filler(10), frame(kLayer2, 50)});
    // 144 * 64000 / 44100 rounds down to 208. Three such frames in a row are enough for the stream
    // to go on at the new rate.
    const Data at_44k = frame(0xFFFD4000, 208);
    struct Case {
        const char* name;
        Data data;
        std::vector<uint32_t> sizes;
        size_t lead_bytes;
    };
    std::vector<uint32_t> changed(9, kLayer2Size);
    changed.insert(changed.end(), 3, 208);
    // lead_bytes counts what belongs to no unit wherever it lies, so bytes in the middle or at the
    // end add to it too. A single last frame counts if it is whole and of the stream's kind, but
    // not if it is of another kind, even with all its 417 bytes.
    const Case cases[] = {
        {"among the frames", join({repeat(frame(), 9), foreign, repeat(frame(), 3)}),
         std::vector<uint32_t>(12, kLayer2Size), foreign.size()},
        {"after the frames", join({repeat(frame(), 9), foreign}), std::vector<uint32_t>(9, kLayer2Size),
         foreign.size()},
        {"a new sample rate", join({repeat(frame(), 9), repeat(at_44k, 3)}), changed, 0},
        {"its own kind among the frames", join({repeat(frame(), 9), lone, repeat(frame(), 3)}),
         std::vector<uint32_t>(12, kLayer2Size), lone.size()},
        {"its own kind after the frames", join({repeat(frame(), 9), lone}), std::vector<uint32_t>(9, kLayer2Size),
         lone.size()},
        {"frames behind other bytes", join({repeat(frame(), 9), filler(10), repeat(frame(), 3)}),
         std::vector<uint32_t>(12, kLayer2Size), 10},
        {"a whole last frame behind other bytes", join({repeat(frame(), 9), filler(10), frame()}),
         std::vector<uint32_t>(10, kLayer2Size), 10},
        {"a last frame of another kind", join({repeat(frame(), 9), frame(0xFFFB9000, 417)}),
         std::vector<uint32_t>(9, kLayer2Size), 417},
    };
    for (const Case& c : cases) {
        for (size_t piece_size : {1, 184, 5000}) {
            SCOPED_TRACE(testing::Message() << c.name << " in pieces of " << piece_size);
            ManagerFeed feed(ManagerFeed::probing(FormatCode::mpeg1_audio));
            feed.feed(c.data, piece_size);
            EXPECT_EQ(feed.each(&FedUnit::size), c.sizes);
            EXPECT_EQ(feed.lead_bytes, c.lead_bytes);
        }
    }
}

TEST(MpegAudio, TimeGoesToTheFirstFrameThatBeginsInItsPacketEvenInAShortTail) {
    const Data data = repeat(frame(), 4);
    ManagerFeed feed({.format = {.format = FormatCode::mpeg1_audio}});
    // Frames begin at 0, 192, 384 and 576. The second one starts eight bytes before the cut, so it
    // belongs to the first packet and gets 1000 + 648,000; the new time goes to the third. The
    // marker, however, is expected on the second, which ends in the packet that carries it.
    feed.put(common::take(data, 200), {.pts = 1000});
    feed.put(common::drop(data, 200), {.pts = 5'000'000, .marker = true});
    feed.manager.Flush();
    EXPECT_THAT(feed.each(&FedUnit::pts), ElementsAre(1000, 649'000, 5'000'000, 5'648'000));
    EXPECT_THAT(feed.each(&FedUnit::marker_count), ElementsAre(0, 1, 0, 0));
    EXPECT_THAT(feed.each(&FedUnit::index_in_packet), ElementsAre(0, 1, 1, 2));
}

TEST(MpegAudio, AShortStreamIsFoundAmongManyFalseSyncWords) {
    constexpr size_t kSize = 1253, kPieceSize = 184;
    // 144 * 384000 / 44100 = 1253, so the first four bytes are a true header. The repeated three
    // bytes form further headers of the same size, and each of those recurs 1253 bytes later in
    // the next copy. Following sizes alone therefore confirms false starts as well.
    Data noisy = join({{0xFF, 0xFD, 0xE0, 0xC4}, repeat({0xFF, 0xFD, 0xE0}, kSize)});
    noisy.resize(kSize);
    ManagerFeed feed(ManagerFeed::probing(FormatCode::mpeg1_audio));
    feed.feed(repeat(noisy, 4), kPieceSize);
    EXPECT_THAT(feed.each(&FedUnit::size), ElementsAre(kSize, kSize, kSize, kSize));
}

}  // namespace
