/*
 * Feeds written HEVC streams to the parser manager and checks the units, their flags, picture
 * order and times, and the format with its stored configuration. Most tests probe a stream that
 * brings its own parameter sets; the seek test opens the feed with stored ones and resets the
 * manager between passes. Constants and helpers at the top supply the key picture and parameter
 * sets that the tests share.
 */
#include <gtest/gtest.h>

#include "tests/support/hevc_writer.h"
#include "tests/support/manager_feed.h"

namespace parser_manager {
namespace {

using namespace test;
using namespace test::hevc;

const ManagerFeed::Settings kProbing = ManagerFeed::probing(common::FormatCode::hevc);
constexpr Slice kKeyPicture{.type = kIdr, .slice_type = kI};
// The extra bits come before the slice type in the slice header, so a slice with this PPS is
// misread unless the parser looks up the PPS by its id first.
constexpr Pps kSecondPps{.id = 5, .extra_slice_header_bits = 2};

Data parameter_sets(const Sps& sps = {}) {
    return join({Vps{}, sps, Pps{}, kSecondPps});
}

Data with_short_start_code(const Data& nal) {
    return {nal.begin() + 1, nal.end()};
}

std::vector<Data> bytes_of(const ManagerFeed& feed) {
    std::vector<Data> units;
    for (const FedUnit& unit : feed.units) units.push_back(unit.bytes);
    return units;
}

TEST(HevcUnits, AreTheSameInPiecesOfAnySize) {
    // A slice with a nonzero address or a dependent one continues the picture, and a suffix SEI
    // and the end of the sequence stay with the picture before them. The slice of 70,000 bytes is
    // longer than the largest piece, so its unit spans several feeds at any piece size.
    const std::vector<Data> units = {
        join({delimiter(), parameter_sets(), sei(5, Data(200, 0)), kKeyPicture, sei(132, {1, 2}, kSuffixSei)}),
        join({Slice{.lsb = 4, .size = 70'000}, Slice{.lsb = 4, .address = 9}, Slice{.address = 20, .dependent = true}}),
        with_short_start_code(Slice{.slice_type = kB, .lsb = 2, .pps = kSecondPps}),
        join({recovery_point(), parameter_sets(), Slice{.type = kCra, .slice_type = kI, .lsb = 8}}),
        join({Pps{}, Slice{.lsb = 12}, nal_unit({kEndOfSequence << 1, 1}, {})}),
        join({delimiter(), Slice{.type = kCra, .slice_type = kI, .lsb = 1}}),
    };
    // Seven bytes in front and a delimiter behind belong to no unit.
    const Data stream = join({filler(7), join(units), delimiter()});
    const std::vector<uint32_t> flags = {AU_PROGRESSIVE | AU_I_PICTURE | AU_SEQUENCE_START | AU_IDR,
                                         AU_PROGRESSIVE | AU_P_PICTURE,
                                         AU_PROGRESSIVE | AU_B_PICTURE,
                                         AU_PROGRESSIVE | AU_I_PICTURE | AU_SEQUENCE_START | AU_RECOVERY_POINT,
                                         AU_PROGRESSIVE | AU_P_PICTURE,
                                         AU_PROGRESSIVE | AU_I_PICTURE};
    for (size_t piece_size : {1, 2, 3, 5, 184, 65'536}) {
        SCOPED_TRACE(piece_size);
        ManagerFeed feed(kProbing);
        feed.feed(stream, piece_size);
        EXPECT_EQ(feed.lead_bytes, 7U);
        // Compared as a plain condition, so that a failure does not print units of 70,000 bytes.
        ASSERT_TRUE(bytes_of(feed) == units);
        EXPECT_EQ(feed.each(&au_struct::flags), flags);
        // The low bits of the picture order wrap at 16: after 12, a value of 1 counts as 16 + 1 =
        // 17.
        EXPECT_EQ(feed.each(&au_struct::temporal_ref), (std::vector<int16_t>{0, 4, 2, 8, 12, 17}));
        EXPECT_EQ(feed.units.back().header_offset, delimiter().size());
    }
}

TEST(HevcUnits, ALongLastPictureCountsWhereverItsHeaderIsCut) {
    const Data stream = join({parameter_sets(), Slice{.type = kIdr, .slice_type = kI, .size = 10'000}});
    // Four bytes of start code and one of the two bytes of the NAL header, so the header of the
    // slice is split between the feeds.
    const size_t cut = parameter_sets().size() + 5;
    ManagerFeed feed(kProbing);
    feed.put(common::take(stream, cut));
    EXPECT_EQ(feed.feed(common::drop(stream, cut)).units.size(), 1U);
}

// A field lasts 1/50 s, and the reported rate of 25 still counts frames. The order values 0, 2, 1
// and 3 give times of 0, 2, 1 and 3 fields. The last picture has no timing message, so it is a
// frame and lasts two fields.
TEST(HevcUnits, FieldsLastHalfAFrameAndAreTimedInTheirOrder) {
    constexpr int64_t kField = common::kTicksPerSecond / 50;
    ManagerFeed feed(kProbing);
    feed.put(join({parameter_sets({.field_seq = true, .time_scale = 50}), pic_timing(1), kKeyPicture}), {.pts = 0});
    feed.feed(
        join({pic_timing(1), Slice{.lsb = 2}, pic_timing(10), Slice{.slice_type = kB, .lsb = 1}, Slice{.lsb = 3}}));

    using enum PictureStructure;
    EXPECT_EQ(feed.format->frame_rate, 25);
    EXPECT_EQ(feed.each(&au_struct::structure), (std::vector{top_field, top_field, bottom_field, frame}));
    EXPECT_EQ(feed.each(&au_struct::pts), (std::vector<int64_t>{0, 2 * kField, kField, 3 * kField}));
    EXPECT_EQ(feed.units.back().duration, 2 * kField);
}

TEST(HevcAttachment, DescribesTheStream) {
    // The crop counts pairs of samples: 1448 - 2 x 4 = 1440.
    const Sps sps{.width = 1448, .crop = 4};
    ManagerFeed feed(kProbing);
    feed.feed(join({Vps{}, with_short_start_code(sps), kSecondPps, recovery_point(), Pps{}, kKeyPicture}));
    ASSERT_TRUE(feed.format);
    const init_struct& format = *feed.format;
    EXPECT_EQ(std::tuple(format.profile, format.level, format.interlaced), std::tuple(2U, 123U, true));
    EXPECT_EQ(std::tuple(format.width, format.height, format.aspect_x, format.aspect_y),
              std::tuple(1440U, 1080U, 16U, 9U));
    EXPECT_EQ(std::tuple(format.frame_rate, format.num_units_in_tick), std::tuple(25.0, 1U));
    EXPECT_EQ(std::tuple(format.byte_rate, format.constant_bit_rate), std::tuple(100'000U, true));
    // The stream has the SPS behind a short start code and the second PPS before the first. The
    // configuration must still come out in the order of parameter_sets(), with full start codes.
    EXPECT_TRUE(std::ranges::equal(format.Config(), parameter_sets(sps)));
}

TEST(HevcAttachment, TheStoredConfigurationServesAfterEverySeek) {
    ManagerFeed::Settings settings{.format = {.format = common::FormatCode::hevc, .frame_rate = 30}};
    // A time scale of zero gives no rate, so the durations must come from the stored frame rate of
    // 30.
    settings.format.SetConfig(parameter_sets({.time_scale = 0}));
    // Starts at address 9, so its picture has no beginning here and must be skipped along with the
    // suffix SEI.
    const Data rest_of_a_picture = join({Slice{.address = 9}, sei(132, {1, 2}, kSuffixSei)});
    const std::vector<Data> units = {Slice{.type = kCra, .slice_type = kI, .lsb = 6, .pps = kSecondPps},
                                     Slice{.lsb = 13}};
    ManagerFeed feed(settings);
    for (int seek = 0; seek < 2; ++seek) {
        feed.feed(join({rest_of_a_picture, join(units), recovery_point()}));
        ASSERT_EQ(bytes_of(feed), units);
        EXPECT_EQ(feed.each(&au_struct::temporal_ref), (std::vector<int16_t>{6, 13}));
        // The feed ends with a recovery point that no picture follows. It must not flag the first
        // unit of the second pass.
        EXPECT_FALSE(feed.units[0].has(AU_RECOVERY_POINT));
        EXPECT_EQ(feed.units[0].duration, common::kTicksPerSecond / 30);
        feed.manager.Reset();
        feed.units.clear();
    }
}

}  // namespace
}  // namespace parser_manager
