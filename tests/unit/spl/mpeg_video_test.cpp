/*
 * Builds small MPEG-1 and MPEG-2 video streams bit by bit and checks how they are probed, cut into
 * units, flagged and timed. The helpers nest: sequence() extends sequence_header(), and picture()
 * joins a picture header, its coding extension and a slice. Most tests pass the result to a
 * ManagerFeed that has to find the format first; one hands over stored headers instead. Times are
 * in ticks of 27 MHz.
 */
#include <gmock/gmock.h>

#include "spl/ves/probe.h"
#include "tests/support/bit_writer.h"
#include "tests/support/manager_feed.h"

namespace {

using namespace parser_manager;
using namespace test;
using common::FormatCode;
using SPL_VES::PictureType;
using testing::ElementsAre;
using testing::ElementsAreArray;

// 27,000,000 / 25.
constexpr int64_t kPalFrame = 1'080'000;
// Codes of the frame rate in the sequence header: 3 is 25 frames a second, 4 is 30000/1001.
constexpr uint32_t kPal = 3, kNtsc = 4;
constexpr uint32_t kTopField = 1, kBottomField = 2, kFrame = 3;

/// 720 by 576 at 8 Mbit/s.
Data sequence_header(uint32_t frame_rate_code = kPal, uint32_t aspect = 3) {
    BitWriter writer;
    // The fields after the start code add up to 64 bits, so the header ends on a byte and another
    // start code can follow directly. The bit rate is in units of 400 bit/s: 20000 * 400 = 8
    // Mbit/s.
    writer.u32(0x1B3).bits(12, 720).bits(12, 576).bits(4, aspect).bits(4, frame_rate_code);
    return writer.bits(18, 20000).flag(true).bits(13, 0x380).data();
}

/// Main profile at main level, interlaced.
Data sequence(uint32_t frame_rate_code = kPal) {
    BitWriter extension;
    // 0x48 holds profile 4 and level 8, which the format test expects back. The zero bit that
    // leads the next three marks the sequence as not progressive.
    extension.u32(0x1B5).bits(4, 1).u8(0x48).bits(3, 1).bits(16, 0).flag(true).u16(0);
    return join({sequence_header(frame_rate_code), extension.data()});
}

Data closed_gop(uint32_t hours = 0, bool drop_frame = false) {
    // The seven bits after the hours are the minutes, here 0, and the marker bit that must be 1.
    // The last two say that the group is closed and its link not broken.
    return BitWriter().u32(0x1B8).flag(drop_frame).bits(5, hours).bits(7, 1).bits(12, 0).bits(2, 2).data();
}

Data slice() {
    return join({start_code(1), filler(20)});
}

Data picture_header(PictureType type, uint32_t reference) {
    return BitWriter().u32(0x100).bits(10, reference).bits(3, static_cast<uint32_t>(type)).u16(0xFFFF).u8(0x77).data();
}

/// With its top field first.
Data picture(PictureType type, uint32_t reference, uint32_t structure = kFrame, bool repeat_field = false) {
    BitWriter extension;
    extension.u32(0x1B5).bits(4, 8).u16(0xFFFF).bits(2, 0).bits(2, structure).flag(true).bits(5, 0);
    // A repeated field goes with a progressive frame, hence the same value in both flags.
    extension.flag(repeat_field).flag(false).flag(repeat_field).flag(false);
    return join({picture_header(type, reference), extension.data(), slice()});
}

ManagerFeed::Settings probing() {
    return ManagerFeed::probing(FormatCode::mpeg2_video);
}

TEST(MpegVideo, FormatAndUnitsDoNotDependOnThePieces) {
    using enum PictureType;
    // A P picture ahead of any sequence header. It comes out as a unit of its own, so the expected
    // units start at index 1.
    const Data lead = picture(p, 7);
    // Two field pictures with the same reference make one unit, and a sequence end code stays with
    // the picture before it.
    const std::vector<Data> units = {
        join({sequence(), closed_gop(), picture(i, 0)}),
        join({picture(p, 2, kTopField), picture(p, 2, kBottomField)}),
        // A sequence header that breaks off opens no unit.
        join({picture(b, 1), start_code(0xB3), {0x2D}, slice()}),
        join({sequence(), picture(i, 3, kTopField), picture(p, 3, kBottomField), start_code(0xB7)}),
    };
    const Data data = join({lead, join(units)});
    // From one byte at a time up to the whole stream at once, so that a cut falls at every
    // position.
    for (size_t piece_size = 1; piece_size <= data.size(); ++piece_size) {
        SCOPED_TRACE(piece_size);
        ManagerFeed feed(probing());
        feed.feed(data, piece_size);
        ASSERT_TRUE(feed.format);
        const init_struct& format = *feed.format;
        ASSERT_THAT((std::vector{format.width, format.height, format.aspect_x, format.aspect_y, format.byte_rate,
                                 format.profile, format.level}),
                    ElementsAre(720, 576, 16, 9, 1'000'000, 4, 8));
        ASSERT_TRUE(format.interlaced && format.top_field_first);
        ASSERT_THAT(format.Config(), ElementsAreArray(sequence()));

        // The picture before the first sequence header counts, since the probe has told the consumer of that header.
        ASSERT_EQ(feed.units.size(), 1 + units.size());
        for (size_t index = 0; index < units.size(); ++index) ASSERT_EQ(feed.units[index + 1].bytes, units[index]);
        ASSERT_EQ(feed.units[1].flags, AU_SEQUENCE_START | AU_GOP_START | AU_CLOSED_GOP | AU_TIMECODE | AU_I_PICTURE |
                                           AU_INTERLACED | AU_TOP_FIELD_FIRST);
        // The offset leads to the picture header within the unit: 22 bytes of sequence plus 8 of
        // group header give 30.
        ASSERT_EQ(feed.units[1].header_offset, sequence().size() + closed_gop().size());
    }
}

TEST(MpegVideo, ProbeWantsASoundSequenceHeaderAndThenAnIOrPPicture) {
    using enum PictureType;
    const std::pair<Data, bool> cases[] = {
        {join({sequence_header(), closed_gop(), picture_header(i, 0)}), true},
        {join({sequence(), start_code(0xB2), filler(3), picture(p, 0)}), true},
        {join({sequence(), picture_header(i, 0), slice()}), true},
        {join({sequence(), picture(b, 0), picture(i, 1)}), false},
        {join({sequence(), slice(), picture(i, 0)}), false},
        {join({sequence_header(kPal, 15), picture(i, 0)}), false},
    };
    for (const auto& [data, is_detected] : cases)
        EXPECT_EQ(SPL_VES::VESStreamDetector().Probe(data, false), is_detected) << testing::PrintToString(data);
}

TEST(MpegVideo, Mpeg1HasAPelAspectRatio) {
    ManagerFeed feed(probing());
    feed.feed(join({sequence_header(kPal, 3), picture_header(PictureType::i, 0), slice()}));
    ASSERT_TRUE(feed.format);
    EXPECT_EQ(feed.format->format, FormatCode::mpeg1_video);
    // Without a sequence extension this is MPEG-1, where code 3 is the height of a pel over its
    // width, 0.7031: 720 / (576 * 0.7031) is about 16:9.
    EXPECT_EQ(std::pair(feed.format->aspect_x, feed.format->aspect_y), std::pair(16U, 9U));
    EXPECT_THAT(feed.each(&FedUnit::flags), ElementsAre(AU_SEQUENCE_START | AU_I_PICTURE | AU_PROGRESSIVE));
}

TEST(MpegVideo, MissingTimesAreFilledInInTheOrderOfPresentation) {
    using enum PictureType;
    ManagerFeed feed(probing());
    feed.put(join({sequence(), picture(i, 0)}), {.pts = 10 * kPalFrame});
    feed.feed(join({picture(b, 1022), picture(b, 1023), picture(p, 2), picture(b, 1, kFrame, /*repeat_field=*/true)}));
    EXPECT_THAT(feed.each(&FedUnit::pts),
                ElementsAre(10 * kPalFrame, 8 * kPalFrame, 9 * kPalFrame, 25 * kPalFrame / 2, 11 * kPalFrame));
}

TEST(MpegVideo, DropFrameTimecodeLeavesOutTheDroppedNumbers) {
    ManagerFeed feed(probing());
    feed.feed(join({sequence(kNtsc), closed_gop(1, true), picture(PictureType::i, 0), picture(PictureType::p, 1)}));
    // Two numbers are dropped in each minute but every tenth: 2 * 54 = 108 an hour. The 107,892
    // frames left, of 900,900 ticks each, come within 4 ms of a real hour. The 64-bit factor keeps
    // the product from overflowing.
    constexpr int64_t kOneHour = (3600 * 30 - 108) * int64_t{900'900};
    EXPECT_THAT(feed.each(&FedUnit::timecode), ElementsAre(kOneHour, kOneHour + 900'900));
}

TEST(MpegVideo, StoredHeadersLetPicturesCountAtOnceAndOnlyHalfASecondWaitsForAnIPicture) {
    init_struct format{.format = FormatCode::mpeg2_video};
    format.SetConfig(sequence());
    ManagerFeed feed({.format = format});
    for (uint32_t reference = 0; reference < 20; ++reference) feed.put(picture(PictureType::p, reference));
    // The twentieth picture is still open, since nothing after it shows where it ends. Of the
    // other 19, twelve are held back, 0.48 s at 25 frames a second, so 7 are out before the flush
    // releases the rest.
    EXPECT_EQ(feed.units.size(), 19U - 12);
    feed.manager.Flush();
    EXPECT_EQ(feed.each(&FedUnit::duration), std::vector<double>(20, kPalFrame));
}

}  // namespace
