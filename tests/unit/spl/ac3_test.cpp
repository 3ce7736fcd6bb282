/*
 * Checks the AC-3 and E-AC-3 header parser on its own and then the stream probe that has to find a
 * run of frames. The header tests separate input that is too short from input that is invalid, and
 * read both byte orders. The probe tests damage sync words to see where the run begins, and add up
 * the substreams of a selected program.
 */
#include <gtest/gtest.h>

#include "spl/ac3/probe.h"
#include "tests/support/audio_writer.h"
#include "tests/support/hex.h"

namespace SPL_AC3 {
namespace {

using namespace test;

TEST(AC3Hdr, ReadsBothSyntaxesInBothByteOrders) {
    // An E-AC-3 frame stores its size in words less one: 0x3F gives (63 + 1) * 2 = 128 bytes. The
    // bit rate follows from the size and is rounded down: 1672 * 8 * 44100 / 1536 = 384037.5
    // becomes 384037.
    const struct {
        const char* bytes;
        uint32_t sample_rate, samples, channels, frame_size, bit_rate;
    } cases[] = {
        {"0B77 0000 1C 40 E1 00 0000", 48000, 1536, 6, 1536, 384000},
        {"0B77 0000 5D 40 40 00 0000", 44100, 1536, 2, 1672, 384037},
        {"0B77 0000 A5 40 00 00 0000", 32000, 1536, 2, 3840, 640000},
        {"0B77 003F 02 80 00 00 0000", 48000, 256, 1, 128, 192000},
        // The bits that otherwise count the blocks choose a halved rate.
        {"0B77 003F C4 80 00 00 0000", 24000, 1536, 2, 128, 16000},
    };
    for (const auto& expected : cases) {
        for (const bool natural : {true, false}) {
            SCOPED_TRACE(expected.bytes);
            AC3Hdr header;
            ASSERT_TRUE(header.Parse(natural ? from_hex(expected.bytes) : swap_byte_pairs(from_hex(expected.bytes))));
            EXPECT_EQ(header.natural_byte_order, natural);
            EXPECT_EQ(std::tie(header.sample_rate, header.samples, header.channels, header.frame_size, header.bit_rate),
                      std::tie(expected.sample_rate, expected.samples, expected.channels, expected.frame_size,
                               expected.bit_rate));
        }
    }
}

TEST(AC3Hdr, RefusesReservedCodes) {
    // frmsizecod 38, fscod 3, fscod2 3 and bsid 17.
    for (const char* bytes : {"0B77 0000 26 40", "0B77 0000 C0 40", "0B77 003F F4 80", "0B77 003F 34 88"}) {
        AC3Hdr header;
        // The padding rules out a refusal for mere lack of data.
        header.Parse(padded(from_hex(bytes), 64));
        EXPECT_TRUE(header.IsInvalid()) << bytes;
    }
}

TEST(AC3Hdr, ReadsTheLongestHeaderAndWaitsForEachPartOfIt) {
    BitWriter writer;
    // Dual mono (acmod 0) with an LFE opens the most optional fields, and bsid 16 selects the
    // E-AC-3 syntax.
    writer.u16(0x0B77).bits(5, 0).bits(11, 99).bits(2, 0).bits(2, 3).bits(3, 0).flag(true).bits(5, 16);
    const auto option = [&](unsigned count) { writer.flag(true).bits(count, 0); };
    // Dual mono has a dialogue level and a compression value for each of its two channels.
    for (int channel = 0; channel < 2; ++channel) writer.bits(5, 0).flag(true).u8(0);
    writer.flag(true);
    for (const unsigned count : {5, 6, 6, 6}) option(count);
    // Mixing data of the longest form: a length code of 31 means 31 + 2 = 33 bytes.
    writer.bits(2, 3).bits(5, 31).bytes(filler(33));
    // Two pan fields, the flag for the mixing configuration of the blocks, and one such entry for
    // each of the six blocks.
    for (const unsigned count : {14, 14, 0, 5, 5, 5, 5, 5, 5}) option(count);
    const Data natural = writer.flag(true).bits(3, 5).bits(2, 0).data();

    for (const Data& bytes : {natural, swap_byte_pairs(padded(natural, natural.size() + 1))}) {
        AC3Hdr header;
        ASSERT_TRUE(header.Parse(bytes));
        EXPECT_EQ(header.bsmod, 5);
        // The fields add up to 445 bits and bsmod starts at bit 440, in the 56th and last byte, so
        // each shorter piece still lacks it.
        for (size_t size = 0; size < natural.size(); ++size) {
            header.Parse(common::take(bytes, size));
            EXPECT_TRUE(header.NeedMoreData()) << size;
        }
    }
}

TEST(AC3StreamDescriptor, StrictlyFollowsSixFramesOfAc3OrTwoOfAnEac3ProgramOrTheWindowsEnd) {
    std::vector<Data> two_programs;
    for (int round = 0; round < 8; ++round) {
        two_programs.push_back(Eac3Frame{}.data());
        two_programs.push_back(Eac3Frame{.substreamid = 1}.data());
    }
    const struct {
        const char* name;
        std::vector<Data> frames;
        // The index of the frame whose sync word is damaged; SIZE_MAX damages none.
        size_t without_sync;
        // The expected offset in bytes, just behind the damaged frame. Three AC-3 frames before
        // the damage are too few, and so are the four E-AC-3 frames of two mixed programs. Two
        // frames do pass when the data ends with them.
        size_t first_frame;
    } cases[] = {
        {"AC-3", std::vector(14, ac3_frame()), 3, 4 * 128},
        {"two frames of AC-3", std::vector(2, ac3_frame()), SIZE_MAX, 0},
        {"E-AC-3 programs 0 and 1", two_programs, 4, 5 * 100},
    };
    for (auto [name, frames, without_sync, first_frame] : cases) {
        SCOPED_TRACE(name);
        if (without_sync < frames.size()) frames[without_sync][0] = 0;
        AC3StreamDescriptor probe;
        ASSERT_TRUE(probe.Probe(join(frames), /*strict=*/true));
        EXPECT_EQ(probe.first_frame, first_frame);
    }
}

TEST(AC3StreamDescriptor, SumsUpTheProgramThatIsSelected) {
    // Program 1 comes first in the stream, yet program 0 is the one described until another is
    // selected.
    const Data programs = join({Eac3Frame{.substreamid = 1, .size = 40, .acmod = 1, .lfeon = false}.data(),
                                Eac3Frame{}.data(), Eac3Frame{.size = 60, .chanmap = 0x1A01}.data(),
                                Eac3Frame{.substreamid = 1, .size = 20, .chanmap = 0x0018}.data()});
    AC3StreamDescriptor probe;
    ASSERT_TRUE(probe.Probe(repeat(programs, 2), /*strict=*/true));
    // Ls, Rs and LFE are replaced; Lrs/Rrs, Vhl/Vhr and Vhc are added.
    EXPECT_EQ(std::tie(probe.channels, probe.frame_size, probe.bit_rate), std::tuple(11, 180, 45000));
    ASSERT_TRUE(probe.SelectProgram(1));
    EXPECT_EQ(std::tie(probe.channels, probe.frame_size), std::tuple(1, 40));
    // There is no program 2 in the stream.
    EXPECT_FALSE(probe.SelectProgram(2));
}

}  // namespace
}  // namespace SPL_AC3
