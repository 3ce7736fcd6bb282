/*
 * Checks that bytes between and behind frames end up in no unit, for MPEG audio, ADTS and AC-3.
 * The format is probed from the stream itself and then used to deliver that stream again, in
 * pieces of 1 byte, 7 bytes and the whole.
 */
#include <gmock/gmock.h>

#include "tests/support/aac_writer.h"
#include "tests/support/audio_writer.h"
#include "tests/support/hex.h"
#include "tests/support/manager_feed.h"

namespace parser_manager {
namespace {

using namespace test;
using common::FormatCode;

TEST(AudioConsumer, EndsAFrameWhereItsHeaderSaysAndGivesTheBytesAfterItToNoUnit) {
    const struct {
        const char* name;
        FormatCode format;
        std::vector<Data> frames;
    } cases[] = {
        {"MPEG audio", FormatCode::mpeg1_audio, layer3_frames(20)},
        {"ADTS", FormatCode::aac_adts, std::vector<Data>(20, Adts{}.frame(AacBlock().pair().end()))},
        {"AC-3", FormatCode::ac3, std::vector<Data>(20, ac3_frame())},
    };
    const Data junk = repeat(from_hex("DEADBEEF"), 25);
    for (const auto& [name, format, frames] : cases) {
        const std::span all(frames);
        // Junk in the middle parts the 20 frames into two runs of ten, and the same junk closes
        // the stream.
        const Data stream =
            join({join({all.begin(), all.begin() + 10}), junk, join({all.begin() + 10, all.end()}), junk});
        for (const size_t piece_size : {size_t{1}, size_t{7}, SIZE_MAX}) {
            SCOPED_TRACE(testing::Message() << name << " in pieces of " << piece_size);
            ManagerFeed scan(ManagerFeed::probing(format));
            ASSERT_TRUE(scan.feed(stream, piece_size).format);
            ManagerFeed delivery({.format = *scan.format});
            delivery.feed(stream, piece_size);
            // lead_bytes counts all the bytes left out, not just those at the start: 2 * 100 here.
            EXPECT_EQ(delivery.lead_bytes, 2 * junk.size());
            ASSERT_EQ(delivery.units.size(), frames.size());
            for (size_t number = 0; number < frames.size(); ++number)
                EXPECT_EQ(delivery.units[number].bytes, frames[number]) << "unit " << number;
        }
    }
}

}  // namespace
}  // namespace parser_manager
