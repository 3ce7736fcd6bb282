/*
 * Feeds AAC in ADTS and LATM framing through ManagerFeed and checks the units that come out. Each
 * stream runs twice: first without a format, so that it has to be found, then with the format just
 * found. Both runs must give the same 20 frames, whatever the size of the pieces, and count the
 * leading junk apart.
 */
#include <gmock/gmock.h>

#include "tests/support/aac_writer.h"
#include "tests/support/manager_feed.h"

namespace parser_manager {
namespace {

using namespace test;
using common::FormatCode;

// The bytes are junk, one first frame and repeated later ones. The other fields are what the
// format must say, counted after any extension: with SBR a frame has 2048 samples, not 1024.
struct AacStream {
    const char* name;
    Data junk;
    Data first;
    Data later;
    FormatCode format;
    uint32_t sample_rate;
    uint32_t channels;
    uint32_t samples;
};

std::vector<AacStream> aac_streams() {
    const Data silence = AacBlock().pair().end();
    // A sync word whose frame would end inside the next.
    const Data false_sync = join({Adts{}.header(30), filler(5)});
    // An encrypted frame keeps its header in the clear, and its payload does not parse.
    const Data scrambled = Adts{}.frame(Data(20, 0x01));
    constexpr Adts kMono{.rate_index = 8, .channels = 1};
    // In the PS row the first frame shows only 1024 mono samples at 16000 Hz; the second tells of
    // 2048 stereo samples at 32000, so the format cannot be settled on the first. In the short
    // LATM row, a frame that relies on an earlier configuration comes before any, which makes it
    // junk.
    return {
        {"ADTS", false_sync, Adts{}.frame(silence), Adts{}.frame(silence), FormatCode::aac_adts, 48000, 2, 1024},
        {"payloads that do not parse", {}, scrambled, scrambled, FormatCode::aac_adts, 48000, 2, 1024},
        {"a payload that parses after some that do not",
         {},
         scrambled,
         Adts{}.frame(silence),
         FormatCode::aac_adts,
         48000,
         2,
         1024},
        {"four blocks", filler(9), Adts{.blocks = 4}.frame(repeat(silence, 4)),
         Adts{.blocks = 4}.frame(repeat(silence, 4)), FormatCode::aac_adts, 48000, 2, 4096},
        {"PS from the second frame on",
         {},
         kMono.frame(AacBlock().single().end()),
         kMono.frame(AacBlock().single().fill(sbr_payload(true, 2)).end()),
         FormatCode::aac_adts,
         32000,
         2,
         2048},
        {"LATM with very short frames", loas_frame(latm_same_config()), loas_frame(latm_stereo_config()),
         loas_frame(latm_same_config(), 4), FormatCode::aac_latm, 48000, 2, 1024},
        {"LATM with SBR",
         {},
         loas_frame(latm_config(25, 0b00101'0110'0010'0011'00010'000)),
         loas_frame(latm_same_config()),
         FormatCode::aac_latm,
         48000,
         2,
         2048},
    };
}

void expect_frames(const ManagerFeed& feed, const AacStream& stream, size_t count) {
    EXPECT_EQ(feed.lead_bytes, stream.junk.size());
    // Ends the check on a wrong count, as the loop indexes units up to count.
    ASSERT_EQ(feed.units.size(), count);
    for (size_t index = 0; index < count; ++index) {
        EXPECT_EQ(feed.units[index].bytes, index == 0 ? stream.first : stream.later);
        // In ticks of 27 MHz: 1024 samples at 48000 Hz last 576000.
        EXPECT_DOUBLE_EQ(feed.units[index].duration, 27e6 * stream.samples / stream.sample_rate);
    }
}

TEST(AacAttachment, DescribesTheStreamAndDeliversItFrameByFrame) {
    for (const AacStream& stream : aac_streams()) {
        for (const size_t piece_size : {size_t{1}, size_t{7}, SIZE_MAX}) {
            SCOPED_TRACE(testing::Message() << stream.name << " in pieces of " << piece_size);
            const Data bytes = join({stream.junk, stream.first, repeat(stream.later, 19)});
            ManagerFeed scan({.stream_class = common::StreamClass::audio, .defer_attach = true});
            expect_frames(scan.feed(bytes, piece_size), stream, 20);

            ASSERT_TRUE(scan.format);
            const init_struct& format = *scan.format;
            EXPECT_THAT(std::tuple(format.format, format.sample_rate, format.channels, format.samples_per_frame),
                        testing::FieldsAre(stream.format, stream.sample_rate, stream.channels, stream.samples));
            // Two bytes a sample: 2 * 2 * 1024 = 4096 for plain stereo.
            EXPECT_EQ(format.pcm_frame_bytes, 2 * stream.channels * stream.samples);
            EXPECT_EQ(format.frame_bytes, stream.first.size());
            EXPECT_EQ(Data(format.Config().begin(), format.Config().end()), stream.first);

            ManagerFeed delivery({.format = format});
            expect_frames(delivery.feed(bytes, piece_size), stream, 20);
        }
    }
}

}  // namespace
}  // namespace parser_manager
