/*
 * Covers linear PCM that a private header describes and AES3 payloads that may carry coded audio
 * in bursts. payload_start() makes the piece that opens a payload, with its header and full
 * length; pieces put without it continue that payload. put_aes3() sends a whole packet in this
 * way. The tests then check when a format is reported, what it says and how units are formed when
 * pieces are missing.
 */
#include <gmock/gmock.h>

#include "tests/support/audio_writer.h"
#include "tests/support/hex.h"
#include "tests/support/hosts.h"
#include "tests/support/manager_feed.h"

namespace parser_manager {
namespace {

using namespace test;
using common::FormatCode;
using testing::ElementsAre;

constexpr const char* kHdmvStereo = "0000 31 40";

// The length is that of the whole payload, which may be more than the first piece brings, and zero
// leaves it open. std::copy checks no bounds, so the header must fit into private_header.bytes.
es_data_info_struct payload_start(const Data& header, size_t length, int64_t pts = common::kNoTime) {
    es_data_info_struct piece{.pts = pts, .payload_length = static_cast<uint32_t>(length)};
    piece.private_header.count = static_cast<uint8_t>(header.size());
    std::copy(header.begin(), header.end(), piece.private_header.bytes.begin());
    return piece;
}

// The indexes 1 and 2 appear as 1:2 in the warning that a test below expects. The host is passed
// as a pointer and has to outlive the feed.
ManagerFeed::Settings aes3(const common::Host* host = nullptr) {
    return {.host = host,
            .program_index = 1,
            .stream_index = 2,
            .stream_class = common::StreamClass::aes3,
            .defer_attach = true};
}

/// One PES packet of two channels, in the pieces of a transport stream.
void put_aes3(ManagerFeed& feed, const Data& words, unsigned bits) {
    constexpr size_t kPiece = 184;
    // The sample size goes into two bits of the fourth byte: 16 gives 0, 20 gives 0x10, 24 gives
    // 0x20 and 28 gives 0x30. Only this first piece has the header and the total length.
    feed.put(common::take(words, kPiece),
             payload_start({0, 0, 0, static_cast<uint8_t>((bits - 16) * 4)}, words.size()));
    for (size_t at = kPiece; at < words.size(); at += kPiece) feed.put(common::take(common::drop(words, at), kPiece));
}

TEST(LPCMStream, IsDescribedByItsPrivateHeader) {
    const struct {
        FormatCode format;
        const char* header;
        // The byte rate counts 20-bit samples as three bytes: 96,000 x 2 x 3 = 576,000.
        uint32_t sample_rate, channels, bits, samples, byte_rate;
        // Follows from the samples in the 1920 bytes, not from the expected samples or byte rate.
        // Two channels of 20 bits take 5 bytes, so 384 samples at 96,000 Hz last 108,000 ticks;
        // eight channels of 24 bits take 24 bytes, so 80 samples at 192,000 Hz last 11,250.
        double duration;
    } cases[] = {
        {FormatCode::dvd_lpcm, "A0 01 0004 00 01 80", 48000, 2, 16, 502, 192000, 270000},
        {FormatCode::dvd_lpcm, "A0 01 0004 00 51 80", 96000, 2, 20, 402, 576000, 108000},
        {FormatCode::hdmv_lpcm, "0000 11 40", 48000, 2, 16, 480, 192000, 270000},
        {FormatCode::hdmv_lpcm, "0000 B5 C0", 192000, 8, 24, 80, 4608000, 11250},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.header);
        ManagerFeed feed(ManagerFeed::probing(expected.format));
        feed.put(filler(1920), payload_start(from_hex(expected.header), 1920, 0));
        ASSERT_TRUE(feed.format);
        const init_struct& format = *feed.format;
        EXPECT_EQ(
            std::tie(format.sample_rate, format.channels, format.bits_per_sample, format.samples_per_frame,
                     format.byte_rate),
            std::tie(expected.sample_rate, expected.channels, expected.bits, expected.samples, expected.byte_rate));
        EXPECT_THAT(format.Config(), ElementsAre(0, 0, 0, 6));
        EXPECT_THAT(feed.each(&au_struct::duration), ElementsAre(expected.duration));
    }
}

TEST(LPCMStream, WaitsForAPacketThatMakesSense) {
    const struct {
        FormatCode format;
        const char* bad_header;
        // Three bytes are less than one stereo sample of 16 bits, so in the last case a good
        // header is not enough.
        size_t length;
        const char* good_header;
    } cases[] = {
        {FormatCode::dvd_lpcm, "A0 01 0004 00 C1 80", 40, "A0 01 0004 00 01 80"},
        {FormatCode::hdmv_lpcm, "0000 21 40", 40, kHdmvStereo},
        {FormatCode::hdmv_lpcm, "0000 31 00", 40, kHdmvStereo},
        {FormatCode::hdmv_lpcm, kHdmvStereo, 3, kHdmvStereo},
    };
    // The feed is kept after the bad packet, which shows that a refusal does not end the probing.
    for (const auto& [format, bad_header, length, good_header] : cases) {
        ManagerFeed feed(ManagerFeed::probing(format));
        feed.put(filler(length), payload_start(from_hex(bad_header), length));
        EXPECT_FALSE(feed.format) << bad_header;
        feed.put(filler(40), payload_start(from_hex(good_header), 40));
        EXPECT_TRUE(feed.format) << bad_header;
    }
}

TEST(PCMStream, HasAUnitForEachPayloadWhateverWasLost) {
    const Data header = from_hex(kHdmvStereo);
    ManagerFeed feed(ManagerFeed::probing(FormatCode::hdmv_lpcm));
    // Comes before any payload has started and counts as lead, as do the 30 bytes put further
    // down.
    feed.put(filler(10));
    feed.put(filler(100), payload_start(header, 160, 1000));
    feed.put(filler(60));
    // The start of a packet is lost, then the end of one.
    feed.put(filler(30), {.marker = true});
    // Only 80 of the 160 announced bytes arrive. The start of the next payload closes the unit at
    // that size.
    feed.put(filler(80), payload_start(header, 160));
    feed.put(filler(40), payload_start(header, 0));
    feed.put(filler(200000));
    // The open length gives this unit no end of its own, so the Flush() below has to deliver it.
    feed.put(filler(8), payload_start(header, 0, 7));
    feed.manager.Flush();

    EXPECT_THAT(feed.each(&au_struct::size), ElementsAre(160, 80, 200040, 8));
    EXPECT_THAT(feed.each(&au_struct::file_pos), ElementsAre(10, 200, 280, 200320));
    // Missing times are counted on at 192,000 bytes a second: 160 bytes last 22,500 ticks, so 1000
    // + 22,500 = 23,500, and 80 bytes more give 34,750. The last unit states its own time of 7,
    // which wins over the count.
    EXPECT_THAT(feed.each(&au_struct::pts), ElementsAre(1000, 23500, 34750, 7));
    // The marker came with the 30 dropped bytes and passes to the next unit.
    EXPECT_THAT(feed.each(&au_struct::marker_count), ElementsAre(0, 1, 0, 0));
    EXPECT_EQ(feed.units[1].private_header.count, 4);
    EXPECT_EQ(feed.lead_bytes, 40);
    EXPECT_EQ(feed.manager.GetDataSize(), 0);
}

TEST(AES3Stream, IsDescribedByItsFirstBurst) {
    const Data mpeg1_frame = padded(from_hex("FFFD 14C0"), 96);
    const Data mpeg2_frame = padded(from_hex("FFF5 1400"), 48);
    const struct {
        uint32_t data_type;
        Data payload;
        FormatCode format;
        // For a burst that is not recognised, samples are the 200 pairs of the carrier, and in the
        // aes3_data cases the profile is the data type. Type 27 ends there even though its payload
        // is an AC-3 frame.
        uint32_t sample_rate, channels, samples, profile;
    } cases[] = {
        {1, ac3_frame(), FormatCode::aes3_ac3, 48000, 6, 1536, 0},
        {1, Eac3Frame{.numblkscod = 1}.data(), FormatCode::aes3_eac3, 48000, 6, 512, 0},
        {5, mpeg1_frame, FormatCode::aes3_mpeg1_audio, 48000, 1, 1152, 0},
        {9, mpeg2_frame, FormatCode::aes3_mpeg2_audio, 24000, 2, 1152, 0},
        {28, filler(50), FormatCode::aes3_data_type_28, 48000, 2, 200, 0},
        {1, filler(50), FormatCode::aes3_data, 48000, 2, 200, 1},
        {27, ac3_frame(), FormatCode::aes3_data, 48000, 2, 200, 27},
    };
    for (const auto& expected : cases) {
        for (const unsigned bits : {16, 20, 24}) {
            SCOPED_TRACE(testing::Message() << "type " << expected.data_type << " in " << bits << " bits");
            const Data words = aes3_words(burst_samples(expected.data_type, expected.payload, bits, 400), bits, true);
            ManagerFeed feed(aes3());
            put_aes3(feed, words, bits);
            ASSERT_TRUE(feed.format);
            const init_struct& format = *feed.format;
            EXPECT_EQ(
                std::tie(format.format, format.sample_rate, format.channels, format.samples_per_frame, format.profile),
                std::tie(expected.format, expected.sample_rate, expected.channels, expected.samples, expected.profile));
            EXPECT_EQ(format.pcm_bits, bits);
            EXPECT_EQ(format.frame_bytes, words.size());
            // The 400 samples are 200 pairs at 48,000 Hz, 562.5 ticks each. The carrier sets this
            // time, also where the coded audio runs at 24,000 Hz.
            EXPECT_THAT(feed.each(&au_struct::duration), ElementsAre(200 * 562.5));
        }
    }
}

TEST(AES3Stream, IsLinearWithoutTheFlagsOrWithoutAPreamble) {
    RecordingHost host;
    const common::Host messages(&host.callbacks);
    // The first payload has a valid burst but is not flagged as data; the second has the flags but
    // no preamble. Both share one host, and just one warning is expected for the two.
    for (const Data& words : {aes3_words(burst_samples(1, ac3_frame(), 20, 400), 20),
                              aes3_words(std::vector<uint32_t>(400, 1), 20, /*is_data=*/true)}) {
        ManagerFeed feed(aes3(&messages));
        put_aes3(feed, words, 20);
        ASSERT_TRUE(feed.format);
        EXPECT_EQ(feed.format->format, FormatCode::aes3_pcm);
        // 20-bit samples count as three bytes: 48,000 x 2 x 3 = 288,000.
        EXPECT_EQ(feed.format->byte_rate, 288000);
    }
    EXPECT_THAT(host.warnings, ElementsAre("Invalid AES3-337M data type for stream 1:2, treating stream as LPCM"));
}

TEST(AES3Stream, PassesOverAShortPayloadAndGivesUpOnAReservedSampleSize) {
    ManagerFeed feed(aes3());
    put_aes3(feed, filler(4), 16);
    EXPECT_FALSE(feed.format);
    // 28 gives the fourth value of the two-bit size field, which stands for no valid size. The
    // stream is then reported as unsupported instead of being probed further.
    put_aes3(feed, filler(70), 28);
    ASSERT_TRUE(feed.format);
    EXPECT_EQ(feed.format->format, FormatCode::unsupported);
    // The four bytes that were passed over are kept and come out with the next payload: 4 + 70 =
    // 74.
    EXPECT_THAT(feed.each(&au_struct::size), ElementsAre(74));
}

}  // namespace
}  // namespace parser_manager
