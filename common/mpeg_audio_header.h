#pragma once

#include <cstdint>

namespace common {

/// The 32 bits that open an MPEG audio frame (ISO/IEC 11172-3 2.4.1.3, ISO/IEC 13818-3 and the "2.5" extension).
struct MpegAudioHeader {
    enum class Version : uint8_t { mpeg25 = 0, reserved = 1, mpeg2 = 2, mpeg1 = 3 };
    static constexpr uint32_t kSize = 4;

    uint32_t bits = 0;

    constexpr bool has_sync() const { return bits >> 21 == 0x7FF; }
    constexpr Version version() const { return static_cast<Version>(bits >> 19 & 3); }
    /// 1 to 3; 4 stands for the reserved code.
    constexpr uint32_t layer() const { return 4 - (bits >> 17 & 3); }
    constexpr uint32_t bitrate_index() const { return bits >> 12 & 15; }
    constexpr uint32_t sampling_frequency() const { return bits >> 10 & 3; }
    constexpr uint32_t padding_bit() const { return bits >> 9 & 1; }
    constexpr bool is_single_channel() const { return (bits >> 6 & 3) == 3; }
    constexpr bool copyright() const { return (bits >> 3 & 1) != 0; }
    constexpr bool original() const { return (bits >> 2 & 1) != 0; }

    /// Whether the sync word is there and no field has a reserved or forbidden value. Free format passes.
    constexpr bool is_legal() const {
        return has_sync() && version() != Version::reserved && layer() != 4 && bitrate_index() != 15 &&
               sampling_frequency() != 3;
    }

    // These need a legal header. Free format has a bit rate and a frame size of 0.
    uint32_t bit_rate() const;
    uint32_t sample_rate() const;
    uint32_t samples_per_frame() const;
    uint32_t frame_size() const;
};

}  // namespace common
