/*
 * Reads the header of a DTS core frame and works out the sizes, rates and counts that callers ask
 * of it. Parse tells the two word layouts apart by the sync word, packs a 14-bit header into plain
 * bytes, and passes either kind to ParseFields, so the fields are read in one place only. The
 * getters calculate from the stored codes and therefore need a successful Parse first.
 */
#include "spl/dts/core.h"

#include <array>
#include <iterator>

#include "common/clock.h"
#include "common/stream_codes.h"

namespace SPL_DTS {
namespace {

using common::Bytes;

// Indexed by the 4-bit code; 0 marks a code that ParseFields refuses.
constexpr uint32_t kSampleRates[] = {0, 8000, 16000, 32000, 0, 0, 11025, 22050, 44100, 0, 0, 12000, 24000, 48000, 0, 0};
constexpr uint32_t kBitRates[] = {32000,   56000,   64000,   96000,   112000,  128000,  192000,  224000,
                                  256000,  320000,  384000,  448000,  512000,  576000,  640000,  768000,
                                  960000,  1024000, 1152000, 1280000, 1344000, 1408000, 1411200, 1472000,
                                  1536000, 1920000, 2048000, 3072000, 3840000};

/// Enough for every field that is read.
using PackedHeader = std::array<uint8_t, 14>;
constexpr size_t kSizeOf14BitHeader = 16;

// Eight words with 14 used bits each give 112 bits, which fill the 14 bytes exactly.
PackedHeader Pack14BitWords(Bytes words) {
    PackedHeader packed{};
    uint32_t bits = 0;
    for (size_t at = 0, count = 0, out = 0; at < kSizeOf14BitHeader; at += 2) {
        bits = bits << 14 | (common::read_be16(&words[at]) & 0x3FFFU);
        // Fewer than 8 bits remain from the word before, so at most 21 are pending and the 32-bit
        // shift loses none of them.
        for (count += 14; count >= 8; count -= 8) packed[out++] = static_cast<uint8_t>(bits >> (count - 8));
    }
    return packed;
}

}  // namespace

bool DTSHdr::Parse(Bytes unit) {
    if (unit.size() < kSyncWordSize) return Wait();
    is_14_bit = common::read_be32(unit.data()) == kSyncWord14Bit;
    if (!is_14_bit) return ParseFields(unit);

    if (unit.size() < kSizeOf14BitHeader) return Wait();
    // The sync word ends inside the third word, which must also announce a normal frame.
    if ((common::read_be16(&unit[kSyncWordSize]) & 0xFFFC) != 0x07F0) return Refuse();
    // The check above also fixes CPF as 0, so no checksum lies between the fields and they end at
    // bit 98 of the 112.
    return ParseFields(Pack14BitWords(unit));
}

bool DTSHdr::ParseFields(Bytes header) {
    constexpr uint32_t kNoDeficit = 31, kMinBlocks = 5, kMinFrameSize = 95;
    constexpr uint32_t kXCh = 0, kX96 = 2, kXXCh = 6;

    SPL::BitstreamReader reader(header);
    reader.Require(reader.ReadBits(32) == kSyncWord);
    FTYPE = reader.ReadFlag();
    deficit_samples = reader.ReadBits(5);
    CPF = reader.ReadFlag();
    NBLKS = reader.ReadBits(7);
    FSIZE = reader.ReadBits(14);
    reader.Require((!FTYPE || deficit_samples == kNoDeficit) && NBLKS >= kMinBlocks && FSIZE >= kMinFrameSize);
    AMODE = reader.ReadBits(6);
    sample_rate = kSampleRates[reader.ReadBits(4)];
    // BitRateOf may divide by the sample rate, so reading stops here when there is none.
    if (!reader.Require(sample_rate != 0)) return Conclude(reader);
    bit_rate = BitRateOf(reader.ReadBits(5));
    reader.Require(!reader.ReadFlag());  // FixedBit
    DYNF = reader.ReadFlag();
    TIMEF = reader.ReadFlag();
    AUXF = reader.ReadFlag();
    HDCD = reader.ReadFlag();
    EXT_AUDIO_ID = reader.ReadBits(3);
    EXT_AUDIO = reader.ReadFlag();
    // The identifier comes before the flag that gives it a meaning, so it can be checked only now.
    reader.Require(!EXT_AUDIO || common::is_one_of(EXT_AUDIO_ID, kXCh, kX96, kXXCh));
    ASPF = reader.ReadFlag();
    LFF = reader.ReadBits(2);
    HFLAG = reader.ReadFlag();
    if (CPF) reader.SkipBits(16);  // HCRC
    FILTS = reader.ReadFlag();
    VERNUM = reader.ReadBits(4);
    CHIST = reader.ReadBits(2);
    PCMR = reader.ReadBits(3);
    return Conclude(reader);
}

/// The last codes name no rate, which then follows from the frame's size.
uint32_t DTSHdr::BitRateOf(uint32_t RATE) const {
    if (RATE < std::size(kBitRates)) return kBitRates[RATE];
    // For codes 29 to 31: with FSIZE 1023 and 512 samples at 48000 Hz, 8192 bits in about 10.67 ms
    // make about 768000 bits per second.
    constexpr auto kSecond = static_cast<double>(common::kReferenceUnitsPerSecond);
    const auto duration = static_cast<double>(common::rounded(GetSampleCount() * kSecond / sample_rate));
    return common::rounded<uint32_t>((FSIZE + 1) * 8 * kSecond / duration);
}

// An invalid header differs from every other, so callers need not check validity first.
bool DTSHdr::Differs(const DTSHdr& a, const DTSHdr& b) {
    return !a.IsValid() || !b.IsValid() || a.FSIZE != b.FSIZE || a.sample_rate != b.sample_rate;
}

size_t DTSHdr::GetFrameSize() const {
    const size_t size = FSIZE + 1;
    // FSIZE counts packed bytes: 1008 of them are 8064 bits, or 576 words of 14 bits, which take
    // up 1152 bytes. Doubling last keeps the result even.
    return is_14_bit ? size * 8 / 14 * 2 : size;
}

uint32_t DTSHdr::GetChannels() const {
    constexpr uint8_t kChannels[] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
    // AMODE has 6 bits, so codes 16 to 63 lie beyond the table and count as one channel.
    return AMODE < std::size(kChannels) ? kChannels[AMODE] : 1;
}

uint32_t DTSHdr::GetBitsPerSample() const {
    constexpr uint8_t kBits[] = {16, 16, 20, 20, 0, 24, 24, 0};
    return kBits[PCMR];
}

}  // namespace SPL_DTS
