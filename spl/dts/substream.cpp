/*
 * Reads the header of a DTS-HD extension substream, and the low bit rate header behind it when the
 * first asset has one. Parse checks sizes, waits for enough data and verifies the CRC before it
 * lets ParseFields into the variable part. Few fields there are kept, but each has to be measured,
 * since the position of the next depends on it. Static fields come first because the asset
 * descriptors take flags, counts and widths from them.
 */
#include "spl/dts/substream.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "spl/base/crc.h"

namespace SPL_DTS {
namespace {

using common::Bytes;
using SPL::BitstreamReader;

constexpr uint32_t kCodingModeComponents = 0;
constexpr uint32_t kCodingModeLowBitRate = 2;
constexpr size_t kLbrHeaderSize = 16;
/// The sync word and the user's byte, which the header's CRC does not cover.
constexpr size_t kUncheckedSize = 5;

/// Headers do not overlap. Were each false one checked in full, a run of sync words would take minutes.
bool HoldsSyncWord(Bytes bytes, uint32_t sync_word) {
    // One pass with a sliding 32-bit window finds the word at any byte offset.
    uint32_t word = 0;
    return std::ranges::any_of(bytes, [&](uint8_t byte) { return (word = word << 8 | byte) == sync_word; });
}

// A bit that is also in kPairs stands for two speakers: mask 0xF has four bits, two of them pairs,
// and gives 6.
uint32_t CountSpeakers(uint32_t speaker_mask) {
    constexpr uint32_t kPairs = 0xAE66;
    return static_cast<uint32_t>(std::popcount(speaker_mask) + std::popcount(speaker_mask & kPairs));
}

unsigned ReadMaskWidth(BitstreamReader& reader) {
    // The codes 0 to 3 mean 4, 8, 12 and 16 bits.
    return (reader.ReadBits(2) + 1) * 4;
}

/// `rows` masks, each followed by a coefficient for every bit that is set in it.
void SkipMatrix(BitstreamReader& reader, uint32_t rows, unsigned mask_bits, uint64_t coefficient_bits) {
    // A row with a 6-bit mask of two set bits and 5-bit coefficients takes 6 + 10 bits. The loop
    // stops as soon as the reader has failed.
    for (uint32_t row = 0; row < rows && reader.IsOk(); ++row)
        reader.SkipBits(coefficient_bits * static_cast<uint64_t>(std::popcount(reader.ReadBits(mask_bits))));
}

void ParseSpeakerMapping(BitstreamReader& reader, AssetDescriptor& asset) {
    // Each flag exists only above its channel count; otherwise the short circuit consumes no bit.
    asset.bEmbeddedStereoFlag = asset.nuTotalNumChs > 2 && reader.ReadFlag();
    asset.bEmbeddedSixChFlag = asset.nuTotalNumChs > 6 && reader.ReadFlag();
    const unsigned nuNumBits4SAMask = reader.ReadFlag() ? ReadMaskWidth(reader) : 0;
    asset.nuSpkrActivityMask = reader.ReadBits(nuNumBits4SAMask);

    const uint32_t nuNumSpkrRemapSets = reader.ReadBits(3);
    // The masks of all sets come before the first matrix, so the counts are held until the second
    // loop. A 3-bit number of sets cannot exceed 7.
    std::array<uint32_t, 7> speakers{};
    for (uint32_t set = 0; set < nuNumSpkrRemapSets; ++set)
        speakers[set] = CountSpeakers(reader.ReadBits(nuNumBits4SAMask));
    for (uint32_t set = 0; set < nuNumSpkrRemapSets; ++set) {
        const unsigned nuNumDecCh4Remap = reader.ReadBits(5) + 1;
        SkipMatrix(reader, speakers[set], nuNumDecCh4Remap, 5);
    }
}

void ParseStaticMetadata(BitstreamReader& reader, AssetDescriptor& asset) {
    constexpr uint32_t kSampleRates[] = {8000,   16000,  32000, 64000, 128000, 22050, 44100,  88200,
                                         176400, 352800, 12000, 24000, 48000,  96000, 192000, 384000};
    if (reader.ReadFlag()) asset.nuAssetTypeDescriptor = static_cast<uint8_t>(reader.ReadBits(4));
    if (reader.ReadFlag()) asset.LanguageDescriptor = reader.ReadBits(24);
    // The length code is one less than the number of bytes: 9 means 10 bytes, or 80 bits.
    if (reader.ReadFlag()) reader.SkipBits(8 * (uint64_t{reader.ReadBits(10)} + 1));  // InfoTextString
    asset.nuBitResolution = reader.ReadBits(5) + 1;
    asset.max_sample_rate = kSampleRates[reader.ReadBits(4)];
    asset.nuTotalNumChs = reader.ReadBits(8) + 1;
    if (const bool bOne2OneMapChannels2Speakers = reader.ReadFlag(); bOne2OneMapChannels2Speakers) {
        ParseSpeakerMapping(reader, asset);
    } else {
        asset.nuRepresentationType = static_cast<uint8_t>(reader.ReadBits(3));
    }
}

/// Unlike the rest of the format, this header has its 16-bit fields with the low byte first.
std::optional<LbrHeader> ParseLbrHeader(Bytes asset_data) {
    constexpr uint32_t kSyncWord = 0x0A801921;
    constexpr uint8_t kDecoderInit = 2;
    constexpr uint32_t kSampleRates[] = {8000, 16000, 32000, 0, 0, 22050, 44100, 0, 0, 0, 12000, 24000, 48000};

    common::ByteCursor cursor(asset_data);
    // The size is tested first, so that the 16 bytes read from here to the end of the function are
    // known to exist.
    if (asset_data.size() < kLbrHeaderSize || cursor.u32() != kSyncWord || cursor.u8() != kDecoderInit)
        return std::nullopt;
    const auto read_word = [&cursor] {
        // The low byte needs a statement of its own, because C++ does not fix the order in which
        // the operands of | are evaluated. The bytes 34 12 give 0x1234.
        const uint32_t low = cursor.u8();
        return uint32_t{cursor.u8()} << 8 | low;
    };
    LbrHeader header;
    // An unlisted code or a 0 in the table makes GetSampleRate fall back on the asset's rate.
    if (const uint8_t code = cursor.u8(); code < std::size(kSampleRates)) header.sample_rate = kSampleRates[code];
    header.usLBRSpkrMask = read_word();
    header.nLBRversion = read_word();
    const uint8_t nLBRCompressedFlags = cursor.u8();
    header.bits_per_sample = (nLBRCompressedFlags & 1) != 0 ? 24 : 16;
    const uint32_t nLBRBitRateMSnybbles = cursor.u8();
    // One byte holds the top four bits of both rates, the low half for this one. With 0x21 and the
    // word 0x7700 the rate is 0x17700, or 96000. The next word belongs to the scaled rate, so
    // these two lines cannot change places.
    header.bit_rate = (nLBRBitRateMSnybbles & 15) << 16 | read_word();
    header.scaled_bit_rate = nLBRBitRateMSnybbles >> 4 << 16 | read_word();
    return header;
}

}  // namespace

bool DTSHDSubStreamHeader::Parse(Bytes unit) {
    *this = {};
    BitstreamReader reader(unit);
    reader.Require(reader.ReadBits(32) == kSyncWord);
    reader.SkipBits(8);  // UserDefinedBits
    nExtSSIndex = reader.ReadBits(2);
    const bool bHeaderSizeType = reader.ReadFlag();
    const unsigned size_bits = bHeaderSizeType ? 20 : 16;
    nuExtSSHeaderSize = reader.ReadBits(bHeaderSizeType ? 12 : 8) + 1;
    nuExtSSFsize = reader.ReadBits(size_bits) + 1;
    // The cuts below rely on this: the header reaches beyond the bytes without CRC, and the
    // substream is no shorter than its header.
    if (!reader.Require(nuExtSSHeaderSize > kUncheckedSize && nuExtSSHeaderSize <= nuExtSSFsize))
        return Conclude(reader);

    // The whole substream is not awaited, only its header and what ParseLbrHeader may read. A
    // header of 64 bytes needs 80, or 70 if the substream ends there.
    const size_t needed = std::min<size_t>(nuExtSSHeaderSize + kLbrHeaderSize, nuExtSSFsize);
    if (unit.size() < needed) return Wait();
    const Bytes header = unit.first(nuExtSSHeaderSize);
    // The search starts at the second byte so as not to find the header's own sync word, and runs
    // before the costlier CRC.
    if (HoldsSyncWord(header.subspan(1), kSyncWord) || !SPL::IsCrc16Valid(header.subspan(kUncheckedSize)))
        return Refuse();

    // A second reader that ends with the header: fields that run past it mean refusal, not a wait
    // for more data. It continues where the first one stopped.
    BitstreamReader fields(header);
    fields.SkipBits(reader.BitPosition());
    if (!ParseFields(fields, size_bits)) return Refuse();
    // The first asset's data begins directly behind the header.
    if (assets[0].nuCodingMode == kCodingModeLowBitRate)
        lbr = ParseLbrHeader(unit.first(needed).subspan(header.size()));
    return Accept();
}

uint32_t DTSHDSubStreamHeader::GetSampleRate() const {
    return lbr && lbr->sample_rate != 0 ? lbr->sample_rate : assets[0].max_sample_rate;
}

uint32_t DTSHDSubStreamHeader::GetSampleCount() const {
    // Without static fields there is no clock, and dividing by it must be avoided.
    if (reference_clock == 0) return 0;
    const uint32_t clock_periods = 512 * (nuExSSFrameDurationCode + 1);
    // Multiplying first keeps rates below the clock from becoming 0, and the largest product, 4096
    // * 384000, fits in 32 bits. 512 periods of a 48000 Hz clock at 96000 Hz are 1024 samples.
    return clock_periods * GetSampleRate() / reference_clock;
}

bool DTSHDSubStreamHeader::ParseFields(BitstreamReader& reader, unsigned size_bits) {
    bStaticFieldsPresent = reader.ReadFlag();
    if (bStaticFieldsPresent) ParseStaticFields(reader);
    const auto present = std::span(assets).first(nuNumAssets);
    // The sizes of all assets stand together before the first descriptor, hence two loops.
    for (AssetDescriptor& asset : present) asset.nuAssetFsize = reader.ReadBits(size_bits) + 1;
    for (AssetDescriptor& asset : present) {
        // Only peeked at, because the size counts from the descriptor's own start, this field
        // included. Code 39 means 40 bytes, so the reader moves on by 320 bits however far the
        // copy has read.
        const uint64_t nuAssetDescriptFsize = uint64_t{reader.PeekBits(9)} + 1;
        ParseAssetDescriptor(reader, asset);
        reader.SkipBits(8 * nuAssetDescriptFsize);
    }
    return reader.IsOk();
}

void DTSHDSubStreamHeader::ParseStaticFields(BitstreamReader& reader) {
    constexpr uint32_t kReferenceClocks[] = {32000, 44100, 48000, 0};
    reference_clock = kReferenceClocks[reader.ReadBits(2)];
    reader.Require(reference_clock != 0);
    nuExSSFrameDurationCode = reader.ReadBits(3);
    if (reader.ReadFlag()) reader.SkipBits(36);  // nuTimeStamp
    nuNumAudioPresnt = reader.ReadBits(3) + 1;
    nuNumAssets = reader.ReadBits(3) + 1;

    uint64_t active_substreams = 0;
    // Each presentation has a mask with one bit per substream up to this one, and every set bit
    // adds an 8-bit asset mask behind the last of them. With index 1, the masks 11 and 01 lead to
    // 24 bits.
    for (uint32_t presentation = 0; presentation < nuNumAudioPresnt; ++presentation)
        active_substreams += static_cast<uint64_t>(std::popcount(reader.ReadBits(nExtSSIndex + 1)));
    reader.SkipBits(8 * active_substreams);  // nuActiveAssetMask

    bMixMetadataEnbl = reader.ReadFlag();
    if (!bMixMetadataEnbl) return;
    reader.SkipBits(2);  // nuMixMetadataAdjLevel
    const unsigned nuBits4MixOutMask = ReadMaskWidth(reader);
    nuNumMixOutConfigs = reader.ReadBits(2) + 1;
    // SkipMixMetadata needs these channel counts later, as the width of its masks.
    for (uint32_t config = 0; config < nuNumMixOutConfigs; ++config)
        nNumMixOutCh[config] = CountSpeakers(reader.ReadBits(nuBits4MixOutMask));
}

/// Takes a copy of the reader, because a descriptor goes on beyond the fields that are read here.
void DTSHDSubStreamHeader::ParseAssetDescriptor(BitstreamReader reader, AssetDescriptor& asset) const {
    reader.SkipBits(9);  // nuAssetDescriptFsize
    asset.nuAssetIndex = reader.ReadBits(3);
    if (bStaticFieldsPresent) ParseStaticMetadata(reader, asset);

    const bool bDRCCoefPresent = reader.ReadFlag();
    if (bDRCCoefPresent) reader.SkipBits(8);                               // nuDRCCode
    if (reader.ReadFlag()) reader.SkipBits(5);                             // nuDialNormCode
    // Present only if both earlier flags were set, so the static metadata must have been read by
    // now.
    if (bDRCCoefPresent && asset.bEmbeddedStereoFlag) reader.SkipBits(8);  // nuDRC2ChDmixCode
    if (bMixMetadataEnbl && reader.ReadFlag()) SkipMixMetadata(reader, asset);

    asset.nuCodingMode = reader.ReadBits(2);
    // The mask follows for this coding mode alone.
    if (asset.nuCodingMode == kCodingModeComponents) asset.nuCoreExtensionMask = reader.ReadBits(12);
}

void DTSHDSubStreamHeader::SkipMixMetadata(BitstreamReader& reader, const AssetDescriptor& asset) const {
    constexpr uint32_t kCustomDrc = 3;
    constexpr uint64_t kCoefficientBits = 6;

    reader.SkipBits(7);  // bExternalMixFlag, nuPostMixGainAdjCode
    const uint32_t nuControlMixerDRC = reader.ReadBits(2);
    reader.SkipBits(nuControlMixerDRC == kCustomDrc ? 8 : 3);

    const auto configs = std::span(nNumMixOutCh).first(nuNumMixOutConfigs);
    const bool bEnblPerChMainAudioScale = reader.ReadFlag();
    // There is one scale for each configuration or for each of its channels: with 6 and 2 channels
    // that is 12 or 48 bits.
    for (uint32_t channels : configs) reader.SkipBits(kCoefficientBits * (bEnblPerChMainAudioScale ? channels : 1));

    // The embedded downmixes have matrix rows as well: 8 channels with both of them make 16.
    const uint32_t decoded_channels =
        asset.nuTotalNumChs + (asset.bEmbeddedSixChFlag ? 6 : 0) + (asset.bEmbeddedStereoFlag ? 2 : 0);
    for (uint32_t channels : configs) SkipMatrix(reader, decoded_channels, channels, kCoefficientBits);
}

}  // namespace SPL_DTS
