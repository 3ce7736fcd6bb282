// The tables of ISO/IEC 13818-7 and ISO/IEC 14496-3 that it takes to step over coded audio without decoding it.
#pragma once

#include <array>

#include "spl/aac/huffman.h"

namespace SPL_AAC {

/// What one raw_data_block decodes to in each channel, without SBR.
constexpr uint32_t kSamplesPerBlock = 1024;

constexpr std::array<uint32_t, 13> kSampleRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                   22050, 16000, 12000, 11025, 8000,  7350};

/// 0 for a reserved sampling_frequency_index.
constexpr uint32_t GetAacSampleRate(uint32_t index) {
    return index < kSampleRates.size() ? kSampleRates[index] : 0;
}

/// 0 when a program_config_element has to tell.
constexpr uint32_t GetAacChannels(uint32_t channel_configuration) {
    return channel_configuration < 7 ? channel_configuration : 8;
}

enum class AudioObjectType : uint8_t {
    main = 1,
    low_complexity = 2,
    scalable_sample_rate = 3,
    long_term_prediction = 4,
    sbr = 5,
    scalable = 6,
    twin_vq = 7,
    ps = 29,
};

struct ScalefactorCodebook {
    HuffmanCode code;
    /// By codeword.
    std::span<const int8_t> deltas;
};

struct SpectrumCodebook {
    /// How many coefficients a codeword stands for.
    uint8_t dimension;
    HuffmanCode code;
    /// By codeword, what follows it. Empty in a codebook that has none.
    std::span<const uint8_t> sign_bits;
    std::span<const uint8_t> escapes;
};

struct BandLayout {
    /// Where each scalefactor band begins, and where the last ends.
    std::span<const uint16_t> long_offsets;
    std::span<const uint16_t> short_offsets;
    uint8_t pred_sfb_max;
};

constexpr size_t kSpectrumCodebookCount = 11;

extern const ScalefactorCodebook kScalefactorCodebook;
/// By sect_cb - 1.
extern const std::array<SpectrumCodebook, kSpectrumCodebookCount> kSpectrumCodebooks;
/// By sampling_frequency_index. 7,350 Hz has the bands of 8,000 Hz.
extern const std::array<BandLayout, kSampleRates.size()> kBandLayouts;

}  // namespace SPL_AAC
