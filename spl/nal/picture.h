// What H.264 and HEVC define alike about a picture.
#pragma once

#include <cstdint>

namespace SPL_NAL {

/// chroma_format_idc.
enum class ChromaFormat : uint8_t { monochrome, yuv420, yuv422, yuv444 };

/// PicOrderCntMsb, modulo 2^32: the one that brings a picture's count nearest to that of the picture it is derived
/// from (ITU-T H.264 8.2.1.1, H.265 8.3.1).
constexpr uint32_t PicOrderCntMsbOf(uint32_t lsb, uint32_t max_lsb, uint32_t previous_lsb, uint32_t previous_msb) {
    if (lsb + max_lsb / 2 <= previous_lsb) return previous_msb + max_lsb;
    return lsb > previous_lsb + max_lsb / 2 ? previous_msb - max_lsb : previous_msb;
}

}  // namespace SPL_NAL
