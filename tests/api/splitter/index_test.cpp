/*
 * Checks the index that mpegDemuxCreateIndex builds from video streams. Helpers write payloads
 * into a transport stream, build the index and render its entries as one line of text, which most
 * tests compare with an expected line. The expected picture orders follow from the header fields
 * that the tests write, by the counting rules of MPEG-2 and H.264. The same payloads are cut into
 * packets of several sizes, so that headers straddle packet borders.
 */
#include "tests/api/splitter/rig.h"
#include "tests/support/h264_writer.h"

namespace test::splitter {
namespace {

using h264::Slice;

std::vector<index_entry_struct> entries_of(const Rig& rig, int32_t program = 0, int32_t stream = 0) {
    std::vector<index_entry_struct> entries(static_cast<size_t>(mpegDemuxGetIndexCount(rig.instance, program, stream)));
    for (uint32_t number = 0; number < entries.size(); ++number)
        EXPECT_EQ(mpegDemuxGetIndexEntry(rig.instance, program, stream, &entries[number], number), 0);
    return entries;
}

/// Each entry as "payload:<type><order>/flags", from a stream whose packets carry `step` bytes each.
std::string index_of(uint8_t stream_type, const std::vector<Data>& payloads, size_t step) {
    TsWriter ts = transport({{stream_type, kVideoPid}});
    for (int64_t number = 0; const Data& payload : payloads) {
        // The payload's number serves as its PTS, so an entry's time divided by 300 tells which
        // payload it came from.
        const Data unit = pes(0xE0, payload, {.pts = number++, .unbounded = true});
        for (size_t at = 0; at < unit.size(); at += step)
            ts.packet(kVideoPid, slice(unit, at, at + step), {.unit_start = at == 0});
    }
    Rig rig(ts.data());
    // On failure the text is the error message, which a test can compare in the same way.
    if (!rig.open() || mpegDemuxCreateIndex(rig.instance, 1) != 0) return rig.said();
    // The letters stand for picture types 0 to 3, with ? for an unknown one. The order is stored
    // in 16 unsigned bits, so 0xFFFE has to be cast to read as -2.
    std::string text;
    for (const index_entry_struct& entry : entries_of(rig))
        text += std::to_string(entry.time / 300) + ':' + "?IPB"[entry.picture_type] +
                std::to_string(static_cast<int16_t>(entry.temporal_reference)) + '/' + std::to_string(entry.flags) +
                ' ';
    return text;
}

void expect_index(uint8_t stream_type, const std::vector<Data>& payloads, const char* expected) {
    // 184 bytes fill a 188-byte packet after its 4-byte header, while 7 and 1 split start codes
    // and slice headers. The index must not depend on it.
    for (const size_t step : {184U, 7U, 1U}) EXPECT_EQ(index_of(stream_type, payloads, step), expected) << step;
}

TEST(SplitterIndex, ListsEveryPesStartForEachProgramThatHasTheStream) {
    constexpr int64_t kCount = 9001;
    TsWriter ts(192);
    ts.sections(0, pat({{1, 0x50}, {2, 0x51}}));
    // The tables take packets 0 to 2, so the first PES packet is in packet 3. Its sync byte
    // follows a 4-byte prefix, at 3 * 192 + 4 = 580.
    ts.sections(0x50, pmt(1, 0x20, {{2, 0x20}})).sections(0x51, pmt(2, 0x20, {{2, 0x20}}));
    // The second unit has no PES header and gets no entry, so the count is this PES packet plus
    // the 9000 of the loop.
    ts.unit(0x20, pes(0xE0, pattern(200))).unit(0x20, pattern(20));
    for (int64_t number = 1; number < kCount; ++number)
        ts.unit(0x20, pes(0xE0, {1}, {.pts = number + 1, .dts = number}));
    Rig rig(ts.data());
    ASSERT_TRUE(rig.open());
    ASSERT_EQ(mpegDemuxCreateIndex(rig.instance, 0), 0);
    EXPECT_EQ(rig.host.progress.size(), 101U);

    for (const int32_t program : {0, 1}) {
        const std::vector<index_entry_struct> entries = entries_of(rig, program);
        ASSERT_EQ(std::ssize(entries), kCount);
        const index_entry_struct &first = entries.front(), &last = entries.back();
        EXPECT_EQ(std::tuple(+first.position, +first.time, +first.dts), std::tuple(3 * 192 + 4, -1, -1));
        EXPECT_EQ(std::tuple(+last.time, +last.dts), std::tuple(kCount * 300, (kCount - 1) * 300));
        // An index created with 0 does not describe pictures, so these fields keep neutral values.
        EXPECT_EQ(std::tuple(+last.picture_type, +last.temporal_reference, +last.flags), std::tuple(0, 0xFFFF, 0));
    }

    index_entry_struct entry;
    // Entries run from 0 to kCount - 1, so kCount is the first number refused.
    EXPECT_EQ(mpegDemuxGetIndexEntry(rig.instance, 0, 0, &entry, kCount), 1);
    mpegDemuxFreeIndex(rig.instance);
    EXPECT_EQ(mpegDemuxGetIndexEntry(rig.instance, 0, 0, &entry, 0), 1);
    EXPECT_EQ(rig.said(), "Invalid index number, range is 0 .. 9001 / No index has been created");
}

TEST(SplitterIndex, DescribesMpeg2Pictures) {
    // Writes the 10-bit temporal reference and the 3-bit coding type, in which 1, 2 and 3 are I, P
    // and B.
    const auto picture = [](uint32_t order, uint32_t type) {
        return join({start_code(0), BitWriter().bits(10, order).bits(3, type).bits(3, 7).data(), filler(30)});
    };
    const Data sequence = join({{0}, start_code(0xB3), filler(300)});
    const Data group = join({start_code(0xB8), filler(4)});
    // Payload 1 has two pictures but gets one entry, for the first. Payload 2 gets none, and
    // neither does the lone group header in payload 3, which shows up as flag 2 on the picture in
    // payload 4.
    expect_index(2,
                 {join({sequence, group, picture(2, 1)}), join({picture(1000, 3), picture(1, 3)}), filler(9), group,
                  picture(5, 2)},
                 "0:I2/7 1:B1000/0 4:P5/2 ");
    // 128 KiB after a sequence header without a picture make the whole index fail.
    EXPECT_EQ(index_of(2, {join({sequence, filler(128 << 10)})}, 184), "Unable to create transport stream index");
    EXPECT_EQ(index_of(36, {filler(9)}, 184), "Indexing of HEVC video stream not yet implemented");
}

TEST(SplitterIndex, MakesOneEntryOfAFieldPairInOneOrTwoPackets) {
    using namespace h264;
    // A top field or a frame has order 2 * frame_num and a bottom field one more. Order 0 alone is
    // written as an IDR picture.
    const auto field = [](SliceType type, uint32_t frame_num, Structure structure) {
        const uint32_t order = 2 * frame_num + (structure == kBottom);
        return join({delimiter(), Slice{type, order == 0, frame_num, order, structure}.data()});
    };
    const Data sets = join({Sps{.profile = 244, .chroma_format = 2, .frames_only = false}.data(), Pps{}.data()});
    // Payload 0 comes before the parameter sets and gets no entry. Payloads 2 and 7 complete the
    // frames begun in 1 and 6, and payload 4 holds both fields of its frame. The top field in 5
    // stays alone, because the next field has another frame_num.
    expect_index(27,
                 {field(kP, 5, kTop), join({sets, field(kI, 0, kTop)}), field(kP, 0, kBottom), field(kP, 1, kFrame),
                  join({field(kB, 2, kTop), field(kB, 2, kBottom)}), field(kP, 3, kTop), field(kI, 4, kTop),
                  field(kP, 4, kBottom)},
                 "1:I0/7 3:P2/0 4:B4/0 5:P6/0 6:I8/0 ");
}

TEST(SplitterIndex, CountsPictureOrderInAllThreeWays) {
    using namespace h264;
    const auto start = [](const Fields& order, const Slice& first) {
        return join({Sps{.order = order}.data(), Pps{.weighted = true}.data(), first.data()});
    };
    const auto intra = [](uint32_t frame_num, std::optional<uint32_t> order_lsb, bool reference = true) {
        return Slice{.type = kI, .frame_num = frame_num, .order_lsb = order_lsb, .reference = reference};
    };
    // A reordered list, a table of weights, and the operations 1 and 5.
    const Fields reset = [](BitWriter& out) {
        out.flag(false).flag(true).ue(0).ue(2).ue(3).ue(1).ue(1).flag(true).se(3).se(-3).flag(false);
        out.flag(true).ue(1).ue(0).ue(5).ue(0);
    };
    expect_index(27,
                 {start(Sps{}.order, intra(1, 12)), intra(1, 12).data(), intra(2, 2).data(),
                  Slice{.frame_num = 3, .order_lsb = 4, .references = reset}.data(), intra(1, 14, false).data()},
                 "0:I12/3 2:I18/0 3:P20/0 4:I-2/0 ");

    const Slice idr{.type = kI, .idr = true, .order_lsb = std::nullopt};
    const std::vector<Data> rest = {intra(1, {}).data(), intra(2, {}, false).data(), intra(15, {}).data(),
                                    intra(0, {}).data()};
    const auto clip = [&](const Fields& order) {
        std::vector<Data> payloads = rest;
        payloads.insert(payloads.begin(), start(order, idr));
        return payloads;
    };
    // Type 1 with a cycle of two steps, 4 and 6, and -1 for a picture that is no reference. Frame
    // 2 gives 4 - 1 = 3, frame 15 gives 7 * 10 + 4 = 74, and the wrapped frame_num 0 counts as 16
    // and gives 7 * 10 + 4 + 6 = 80.
    expect_index(27, clip([](BitWriter& out) { out.ue(1).flag(true).se(-1).se(0).ue(2).se(4).se(6); }),
                 "0:I0/7 1:I4/0 2:I3/0 3:I74/0 4:I80/0 ");
    // Type 2 doubles the frame number and takes 1 off for a picture that is no reference: 2 * 2 -
    // 1 = 3, and the wrapped frame_num gives 2 * 16 = 32.
    expect_index(27, clip([](BitWriter& out) { out.ue(2); }), "0:I0/7 1:I2/0 2:I3/0 3:I30/0 4:I32/0 ");
}

TEST(SplitterIndex, CountsARecordingThatBeginsAfterAnIdrPictureFromItsFirstPicture) {
    using namespace h264;
    // After the first order of 12, an lsb of 0 wraps to 16, and the 14 of the B picture lies
    // before that as 14. After the IDR picture the count starts from 0, so 12 becomes 12 - 16 =
    // -4.
    const auto picture = [](SliceType type, uint32_t frame_num, uint32_t order_lsb, bool reference = true) {
        return Slice{.type = type, .frame_num = frame_num, .order_lsb = order_lsb, .reference = reference}.data();
    };
    // The lsb of the first picture is at least half of MaxPicOrderCntLsb; after the IDR picture the standard holds.
    expect_index(27,
                 {join({Sps{}.data(), Pps{}.data(), picture(kP, 1, 12)}), picture(kP, 2, 0), picture(kB, 3, 14, false),
                  idr_slice(), picture(kP, 1, 12)},
                 "0:P12/3 1:P16/0 2:B14/0 3:I0/6 4:P-4/0 ");

    // Type 1 with deltas: an IDR picture counts from 0, and one whose frame_num is not 0 keeps the count before.
    const Fields by_cycle = [](BitWriter& out) { out.ue(1).flag(false).se(-1).se(0).ue(2).se(4).se(6); };
    const auto counted = [](bool idr, uint32_t frame_num, int32_t delta) {
        return Slice{.type = idr ? kI : kP, .idr = idr, .frame_num = frame_num, .order_lsb = {}, .order_delta = delta}
            .data();
    };
    // The delta of 5 does not show in the first entry. The P picture has 4 + 1 = 5, and the IDR
    // picture with frame_num 2 repeats that 5.
    expect_index(27,
                 {join({Sps{.order = by_cycle}.data(), Pps{}.data(), counted(true, 0, 5)}), counted(false, 1, 1),
                  counted(true, 2, 3)},
                 "0:I0/7 1:P5/0 2:I5/4 ");
}

TEST(SplitterIndex, DescribesThePicturesAfterAnSpsWhoseVuiEndsEarly) {
    using namespace h264;
    // The VUI is the last part of an SPS, so the fields that picture order needs have been read
    // before it breaks off.
    for (const size_t vui_bits : {0U, 40U})
        expect_index(27, {join({Sps{.vui_bits = vui_bits}.data(), Pps{}.data(), idr_slice()}), p_slice(1)},
                     "0:I0/7 1:P2/0 ");
}

}  // namespace
}  // namespace test::splitter
