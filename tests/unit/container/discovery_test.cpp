// The options of discovery that the engine's detection does not use.
#include <gmock/gmock.h>

#include "container/discovery/program_stream.h"
#include "container/discovery/program_tables.h"
#include "container/discovery/sniffer.h"
#include "tests/support/hex.h"
#include "tests/support/ts_writer.h"

namespace container {
namespace {

using namespace test;

class DiscoveryTest : public testing::Test {
protected:
    static constexpr int64_t kLimit = common::kMiB;

    // Moves the bytes into the fixture first, so they stay in place while the reader works on
    // them. The next call replaces them and hands out the same reader, so finish with one result
    // before asking for another.
    Reader& reader_of(Data data) {
        data_ = std::move(data);
        reader_.lend(data_, 0, /*more_may_follow=*/false);
        return reader_;
    }

private:
    common::Host host_;
    Data data_;
    Reader reader_{host_};
};

TEST_F(DiscoveryTest, ListsTheNetworkAndKeepsToTheCaps) {
    const Data network = ascii("network");
    const Data data = TsWriter()
                          .sections(0, pat({{0, 0x10}, {1, 0x30}, {2, 0x31}}))
                          .sections(0x10, section(0x40, 1, network))
                          .sections(0x30, pmt(1, 0x20, {{2, 0x20}, {3, 0x21}}))
                          .data();
    // With the network listed, entry 0 of the PAT takes one of the two places and program 2 falls
    // to the cap. Likewise one of the PMT's two streams is kept.
    const std::vector<FoundProgram> programs =
        parse_pat(reader_of(data), {.limit = kLimit, .lists_network = true, .max_programs = 2, .max_streams = 1});
    ASSERT_EQ(programs.size(), 2U);
    EXPECT_EQ(programs[0].map.descriptors, network);
    EXPECT_EQ(programs[1].map.entries.size(), 1U);
}

TEST_F(DiscoveryTest, PrivateStream2CountsOnlyInAVob) {
    const PackScanOptions options{.limit = kLimit, .private_stream_2_needs_vob = true};
    EXPECT_TRUE(
        scan_program_stream(reader_of(join({mpeg2_pack(), system_packet(0xBF, {1, 2})})), options).streams.empty());
    // The navigation packets make this a VOB, and only then does private stream 2 become a stream.
    const PackScan scan = scan_program_stream(reader_of(join({mpeg2_pack(), nav_packets()})), options);
    EXPECT_TRUE(scan.is_vob);
    EXPECT_EQ(scan.streams.size(), 1U);
}

TEST_F(DiscoveryTest, SniffersTakeTheirOptions) {
    // The length field of each frame says 8, its full size. Three headers are asked for, yet two
    // frames suffice when the data ends right after them; filler where the third header belongs is
    // refused.
    const Data two_frames = repeat(from_hex("FFF1 5080 011F FC 55"), 2);
    const SniffOptions options{.limit = kLimit, .adts_headers = 3, .h264_without_sps = true};
    EXPECT_TRUE(sniff_elementary(reader_of(two_frames), options));
    EXPECT_FALSE(sniff_elementary(reader_of(join({two_frames, filler(8)})), options));

    // NAL type 6 with no SPS ahead is taken only with h264_without_sps.
    const Data sei_first = from_hex("00000001 0605 FFFF");
    EXPECT_TRUE(sniff_elementary(reader_of(sei_first), options));
    EXPECT_FALSE(sniff_elementary(reader_of(sei_first), {.limit = kLimit}));
}

}  // namespace
}  // namespace container
