// The extension substream of DTS-HD: ETSI TS 102 114 clause 7.
#pragma once

#include <array>
#include <optional>

#include "spl/base/header.h"

namespace SPL_DTS {

/// What comes before nuCodingMode is there only in a header with static fields.
struct AssetDescriptor {
    uint32_t nuAssetFsize = 0;
    uint32_t nuAssetIndex = 0;
    std::optional<uint8_t> nuAssetTypeDescriptor;
    std::optional<uint32_t> LanguageDescriptor;
    uint32_t nuBitResolution = 0;
    uint32_t max_sample_rate = 0;
    uint32_t nuTotalNumChs = 0;
    bool bEmbeddedStereoFlag = false;
    bool bEmbeddedSixChFlag = false;
    uint32_t nuSpkrActivityMask = 0;
    std::optional<uint8_t> nuRepresentationType;
    uint32_t nuCodingMode = 0;
    uint32_t nuCoreExtensionMask = 0;
};

/// What a decoder of the low bit rate extension is set up with.
struct LbrHeader {
    /// 0 for a reserved code.
    uint32_t sample_rate = 0;
    uint32_t usLBRSpkrMask = 0;
    uint32_t nLBRversion = 0;
    uint32_t bits_per_sample = 0;
    uint32_t bit_rate = 0;
    uint32_t scaled_bit_rate = 0;
};

struct DTSHDSubStreamHeader : SPL::BaseHeaderSimple {
    /// Needs the header and the first bytes behind it, not the whole substream.
    bool Parse(common::Bytes unit);

    static bool IsSyncWord(const uint8_t* bytes) { return common::read_be32(bytes) == kSyncWord; }

    // Of the first asset; 0 when the header does not tell.
    uint32_t GetChannels() const { return assets[0].nuTotalNumChs; }
    uint32_t GetSampleRate() const;
    uint32_t GetSampleCount() const;
    uint32_t GetBitsPerSample() const { return lbr ? lbr->bits_per_sample : assets[0].nuBitResolution; }
    uint32_t GetBitRate() const { return lbr ? lbr->bit_rate : 0; }

    uint32_t nExtSSIndex = 0;
    /// In bytes: the header, and the whole substream.
    uint32_t nuExtSSHeaderSize = 0;
    uint32_t nuExtSSFsize = 0;
    bool bStaticFieldsPresent = false;
    uint32_t reference_clock = 0;
    uint32_t nuExSSFrameDurationCode = 0;
    uint32_t nuNumAudioPresnt = 1;
    uint32_t nuNumAssets = 1;
    bool bMixMetadataEnbl = false;
    uint32_t nuNumMixOutConfigs = 0;
    std::array<uint32_t, 4> nNumMixOutCh{};
    std::array<AssetDescriptor, 8> assets;
    std::optional<LbrHeader> lbr;

private:
    static constexpr uint32_t kSyncWord = 0x64582025;

    bool ParseFields(SPL::BitstreamReader& reader, unsigned size_bits);
    void ParseStaticFields(SPL::BitstreamReader& reader);
    void ParseAssetDescriptor(SPL::BitstreamReader reader, AssetDescriptor& asset) const;
    void SkipMixMetadata(SPL::BitstreamReader& reader, const AssetDescriptor& asset) const;
};

}  // namespace SPL_DTS
