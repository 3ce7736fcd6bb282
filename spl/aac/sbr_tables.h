#pragma once

#include <array>

#include "spl/aac/huffman.h"

namespace SPL_AAC {

/// How an envelope or a noise floor is coded: as a first value and deltas along frequency, or as deltas along time.
struct SbrCodebook {
    uint8_t first_value_bits;
    HuffmanCode frequency;
    HuffmanCode time;
};

struct SbrCodebooks {
    SbrCodebook level;
    /// For the second channel of a coupled pair.
    SbrCodebook balance;
};

/// Steps of 1.5 dB and of 3 dB.
extern const SbrCodebooks kSbrFineEnvelope;
extern const SbrCodebooks kSbrCoarseEnvelope;
extern const SbrCodebooks kSbrNoise;

/// The QMF subbands that SBR may cover at one output rate (ISO/IEC 14496-3 4.6.18.3.2.1 and 4.6.18.3.6).
struct SbrRateLimits {
    uint32_t output_rate;
    uint8_t start_min;
    uint8_t stop_min;
    uint8_t max_span;
    /// By bs_start_freq.
    std::array<int8_t, 16> start_offsets;
};

constexpr size_t kSbrRateCount = 9;
extern const std::array<SbrRateLimits, kSbrRateCount> kSbrRateLimits;

}  // namespace SPL_AAC
