/*
 * Checks how AC-3 and E-AC-3 frames are grouped into units and described. A probing feed finds the
 * format in a stream of nine units behind some leading bytes, and a second feed uses that format
 * to cut the same stream. Recognition by stream class alone is tested apart.
 */
#include <gmock/gmock.h>

#include "tests/support/audio_writer.h"
#include "tests/support/manager_feed.h"

namespace parser_manager {
namespace {

using namespace test;
using common::FormatCode;

TEST(AC3Stream, HasAUnitForEachRoundOfItsSubstreams) {
    // Adds 60 bytes and two channels: behind the 128-byte AC-3 frame of six channels, it makes a
    // unit of 188 bytes and eight channels.
    const Data rear = Eac3Frame{.size = 60, .acmod = 2, .lfeon = false, .chanmap = 0x0200}.data();
    // A program of its own. It stays in the unit, which then has 200 bytes, but the format counts
    // only the 160 bytes and eight channels of program 0.
    const Data commentary = Eac3Frame{.substreamid = 1, .size = 40, .acmod = 1, .lfeon = false}.data();
    const struct {
        const char* name;
        Data unit;
        FormatCode format;
        uint32_t channels, frame_bytes, samples;
    } cases[] = {
        {"plain", ac3_frame(), FormatCode::ac3, 6, 128, 1536},
        {"swapped", swap_byte_pairs(ac3_frame()), FormatCode::ac3, 6, 128, 1536},
        {"core", join({ac3_frame(), rear}), FormatCode::ac3, 8, 188, 1536},
        {"one block", Eac3Frame{.numblkscod = 0}.data(), FormatCode::eac3, 6, 100, 256},
        {"two programs", join({Eac3Frame{}.data(), rear, commentary}), FormatCode::eac3, 8, 160, 1536},
        {"no program 0", commentary, FormatCode::eac3, 1, 40, 1536},
    };
    // A header that no frame follows, and a dependent frame that none precedes.
    const Data lead = join({padded(ac3_frame(), 31), rear});
    for (const auto& expected : cases) {
        for (const size_t piece_size : {1, 184, 100000}) {
            SCOPED_TRACE(testing::Message() << expected.name << " in pieces of " << piece_size);
            const Data stream = join({lead, repeat(expected.unit, 9)});
            ManagerFeed scan(ManagerFeed::probing(FormatCode::ac3));
            ASSERT_TRUE(scan.feed(stream, piece_size).format);
            const init_struct& format = *scan.format;
            EXPECT_EQ(std::tie(format.format, format.channels, format.frame_bytes, format.samples_per_frame),
                      std::tie(expected.format, expected.channels, expected.frame_bytes, expected.samples));
            // For the core row this is 48000 * 188 / 1536 = 5875.
            EXPECT_EQ(format.byte_rate, 48000 * expected.frame_bytes / expected.samples);
            // A unit in the usual byte order starts with 0x0B, a swapped one with the second byte
            // of the sync word.
            EXPECT_EQ(format.ac3_stream_order, expected.unit[0] == 0x0B);
            EXPECT_EQ(format.ac3_extension_flag, expected.name == std::string("core"));
            EXPECT_THAT(format.Config(), testing::ElementsAreArray(expected.unit.data(), 20));

            ManagerFeed delivery({.format = format});
            delivery.feed(stream, piece_size);
            EXPECT_EQ(delivery.lead_bytes, lead.size());
            ASSERT_EQ(delivery.units.size(), 9);
            for (const FedUnit& unit : delivery.units) {
                EXPECT_EQ(unit.bytes, expected.unit);
                // At 48000 Hz a sample lasts 562.5 ticks of 27 MHz, so 1536 samples last 864000.
                EXPECT_EQ(unit.duration, 562.5 * expected.samples);
            }
        }
    }
}

TEST(AC3Stream, TakesTwoFramesToBeRecognised) {
    for (const size_t frames : {1, 2}) {
        ManagerFeed scan({.stream_class = common::StreamClass::ac3, .defer_attach = true});
        EXPECT_EQ(scan.feed(repeat(ac3_frame(), frames)).format.has_value(), frames == 2);
    }
}

}  // namespace
}  // namespace parser_manager
