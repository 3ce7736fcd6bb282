#pragma once

#include <cstdint>

namespace common {

/// The bytes of an AC-3 frame (ATSC A/52 table 5.18); 0 when either code is reserved.
constexpr uint32_t ac3_frame_size(uint32_t fscod, uint32_t frmsizecod) {
    constexpr uint32_t kKilobitRates[] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                          192, 224, 256, 320, 384, 448, 512, 576, 640};
    constexpr uint32_t kSampleRates[] = {48000, 44100, 32000};
    constexpr uint32_t kSamplesPerFrame = 1536;
    if (fscod > 2 || frmsizecod > 37) return 0;
    const uint32_t words = kKilobitRates[frmsizecod / 2] * 1000 * kSamplesPerFrame / 16 / kSampleRates[fscod];
    const uint32_t padding = fscod == 1 ? frmsizecod % 2 : 0;
    return 2 * (words + padding);
}

}  // namespace common
