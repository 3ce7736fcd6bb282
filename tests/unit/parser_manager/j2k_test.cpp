/*
 * Checks how JPEG 2000 codestreams are recognised and cut into units, both through the parser
 * manager and by calling the header parser and the stream probe directly. The manager tests join
 * whole codestreams, partly with stray bytes or after a reset, and look at the units that come
 * out.
 */
#include <gmock/gmock.h>

#include "spl/j2k/probe.h"
#include "tests/support/j2k_writer.h"
#include "tests/support/unit_split.h"

namespace {

using namespace parser_manager;
using namespace test;
using testing::Each;

constexpr auto kFormat = common::FormatCode::jpeg2000;

TEST(Jpeg2000, AUnitRunsFromOneCodestreamToTheNext) {
    // These are the two markers that open a codestream, but with no valid header behind them. They
    // must stay inside the first unit and not start another.
    const Data markers_by_chance = join({{0xFF, 0x4F, 0xFF, 0x51}, filler(50)});
    for (unsigned components : {1, 3, 16}) {
        const Data frame = codestream(components);
        expect_units(ManagerFeed::probing(kFormat), {join({frame, markers_by_chance}), frame, frame});
    }
    // A change of format at the very start only delays the probe.
    expect_units(ManagerFeed::probing(kFormat), {codestream(1), codestream(3), codestream(3)});
}

TEST(Jpeg2000, EveryUnitIsAKeyFrameAlsoAfterASeek) {
    ManagerFeed feed({.format = {.format = kFormat, .frame_rate = 50}});
    // This codestream is still pending when Reset() comes, and it must not show up among the two
    // units below.
    feed.put(codestream(3));
    feed.manager.Reset();
    feed.feed(join({filler(11), repeat(codestream(3), 2)}));
    EXPECT_EQ(std::tuple(feed.lead_bytes, feed.units.size()), std::tuple(11, 2));
    EXPECT_THAT(feed.each(&au_struct::flags), Each(AU_RECOVERY_POINT | AU_I_PICTURE | AU_IDR));
    EXPECT_THAT(feed.each(&au_struct::duration), Each(540'000));
}

TEST(Jpeg2000, OnlyDefinedCapabilitiesAreAccepted) {
    // One object parses all the headers in turn, so a refusal must not depend on what an earlier
    // call left behind.
    SPL_J2K::J2kHdrSIZ siz;
    for (uint16_t rsiz : {0x0007, 0x010B, 0x0307, 0x0415, 0x099B, 0x8001, 0x8FFF})
        EXPECT_TRUE(siz.Parse(codestream(3, rsiz))) << rsiz;
    // With the top bit set, 0x8001 and 0x8FFF are accepted above, while their neighbours 0x8000
    // and 0x9000 are refused.
    for (uint16_t rsiz : {0x0008, 0x020C, 0x0305, 0x04A0, 0x0A00, 0x8000, 0x9000})
        EXPECT_FALSE(siz.Parse(codestream(3, rsiz))) << rsiz;
    EXPECT_FALSE(siz.Parse(codestream(0)));
}

TEST(Jpeg2000, OnlyTheStrictProbeNeedsASecondCodestream) {
    EXPECT_FALSE(SPL_J2K::J2kStreamDescriptor().Probe(codestream(3), /*strict=*/true));
    EXPECT_TRUE(SPL_J2K::J2kStreamDescriptor().Probe(codestream(3), /*strict=*/false));
}

// Scanning the window anew for each piece would come to 180 GB.
TEST(Jpeg2000, LargeFramesInSmallPiecesAreScannedOnce) {
    Data frame = codestream(3);
    // Each 0xFF could be the first byte of a marker, so the search finds a candidate at every
    // position. At 184 bytes a piece, the frame takes about 45,600 pieces.
    frame.resize(8 * common::kMiB, 0xFF);
    ManagerFeed feed(ManagerFeed::probing(kFormat));
    EXPECT_EQ(feed.feed(join({frame, codestream(3)}), 184).units.size(), 2U);
    EXPECT_EQ(feed.format.value().config_size, init_struct::kMaxConfigSize);
}

}  // namespace
