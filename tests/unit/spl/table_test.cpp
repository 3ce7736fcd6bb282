/*
 * Tests the building blocks of transport stream tables: classifying a loop of descriptors,
 * gathering and writing a section, changing entries in place, and the buffer that owns or borrows
 * bytes. Ownership links them, since descriptors are often built from temporary data and have to
 * keep a copy.
 */
#include "spl/ts/table.h"

#include <gmock/gmock.h>

#include "tests/support/hex.h"
#include "tests/support/ps_writer.h"

namespace {

using namespace SPL;
using namespace SPL_TS;
using namespace test;
using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr auto kOwning = MemBuf::Ownership::owning;

TEST(SectionTable, DescriptorLoopIsClassifiedUpToAnOverrun) {
    // "AC-" is one byte short of an identifier, and the descriptor after it has the tag '3'.
    // Reading past the short one would find "AC-3" and report the wrong kind. The last descriptor
    // claims two bytes where one is left, so its three bytes are not counted.
    const Data loop = join({registration("AC-3"),
                            registration("AC-"),
                            descriptor('3', {}),
                            registration("BSSD+"),
                            descriptor(0x59, {}),
                            {0x6A, 2, 0}});
    TSDescriptorsList list;
    list.Parse(loop);
    std::vector<TSDescriptorKind> kinds;
    for (const TSDescriptorBase& each : list.GetDescriptors()) kinds.push_back(each.GetKind());
    using enum TSDescriptorKind;
    EXPECT_THAT(kinds, ElementsAre(ac3, other, other, aes3, subtitling));
    EXPECT_EQ(list.GetTotalSize(), loop.size() - 3);
}

TEST(SectionTable, IsGatheredFromPiecesAndWrittenWithinTheBuffer) {
    const Data section = from_hex("02 B0 09 1234 C7 01 02 AABBCCDD");
    const Data data = join({section, filler(3)});
    TSTable table;
    common::Bytes piece = common::take(data, 7);
    EXPECT_FALSE(table.AccumulateSection(piece, /*first=*/true));
    // The first call has used up the piece and moved the span past it, so this one brings nothing
    // new.
    EXPECT_FALSE(table.AccumulateSection(piece, /*first=*/false));

    piece = common::take(data, 9);
    // Starting anew drops the seven bytes gathered before. Nine bytes are enough for the eight of
    // the section header but not for the whole section of twelve, so true does not mean complete.
    ASSERT_TRUE(table.AccumulateSection(piece, /*first=*/true));
    piece = common::drop(data, 9);
    ASSERT_TRUE(table.AccumulateSection(piece, /*first=*/false));
    EXPECT_EQ(piece.size(), 3U);
    EXPECT_EQ(table.table_id_extension, 0x1234U);
    EXPECT_EQ(table.version_number, 3U);

    // One byte too few for two copies. The second write must fail without leaving part of a
    // section behind.
    Data buffer(2 * section.size() - 1);
    ByteWriter writer(buffer);
    EXPECT_TRUE(table.Write(writer));
    EXPECT_FALSE(table.Write(writer));
    EXPECT_THAT(writer.GetWritten(), ElementsAreArray(section));
}

TEST(SectionTable, ReplacesEntriesAndDescriptorsInPlace) {
    TSTable table;
    const auto add_entry = [&](uint16_t id, uint16_t sub_id, bool replace) {
        auto entry = std::make_unique<TSTableEntry>();
        entry->id = id;
        entry->sub_id = sub_id;
        table.AddEntry(std::move(entry), replace);
    };
    add_entry(1, 0, /*replace=*/true);
    add_entry(2, 5, /*replace=*/true);
    // Replacing matches on id alone and keeps the place, so entry 0 now has sub_id 7. Without
    // replace the same ids are appended as a duplicate.
    add_entry(1, 7, /*replace=*/true);
    add_entry(2, 5, /*replace=*/false);
    ASSERT_EQ(table.entries.size(), 3U);
    EXPECT_EQ(table.entries[0]->sub_id, 7);

    const TSDescriptorBase ac3(registration("AC-3"), kOwning);
    const TSDescriptorBase subtitling(descriptor(0x59, {}), kOwning);
    EXPECT_FALSE(table.AddEntryDescriptor(2, 6, ac3, Loop::second));
    EXPECT_TRUE(table.AddEntryDescriptor(2, 5, ac3, Loop::second));
    EXPECT_TRUE(table.AddEntryDescriptor(2, 5, subtitling, Loop::second, /*replace=*/true));
    // Takes the place of AC-3, since both are registration descriptors although their kinds
    // differ. The subtitling descriptor before it had no counterpart and was appended.
    EXPECT_TRUE(table.AddEntryDescriptor(2, 5, {registration("VC-1"), kOwning}, Loop::second, /*replace=*/true));
    const auto descriptors = table.entries[1]->descriptors[Loop::second].GetDescriptors();
    ASSERT_EQ(descriptors.size(), 2U);
    EXPECT_EQ(descriptors[0].GetKind(), TSDescriptorKind::vc1);
}

TEST(MemBuf, PrivateCopiesAreNeverLent) {
    Data bytes = {1, 2};
    MemBuf borrowing(bytes, MemBuf::Ownership::borrowing);
    MemBuf owning({}, kOwning);
    owning.Assign(borrowing);
    // Afterwards the borrower must still view `bytes`, shown by the 9 it sees below, and not the
    // private copy, which it could outlive.
    borrowing.Assign(owning);
    bytes[0] = 9;
    EXPECT_THAT(owning.GetBytes(), ElementsAre(1, 2));
    EXPECT_THAT(borrowing.GetBytes(), ElementsAre(9, 2));
}

}  // namespace
