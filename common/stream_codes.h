// The codes that say what a container and its streams hold.
#pragma once

#include <cstdint>

namespace common {

/// The `system_stream_type` of a file's information.
enum class SystemType : uint32_t {
    elementary = 0,
    mpeg1_system = 1,
    program_stream = 2,
    transport_stream = 3,
    pva = 4,
};

/// The exact format of an elementary stream.
enum class FormatCode : uint32_t {
    unknown = 0,
    mpeg1_video = 2,
    mpeg2_video = 3,
    mpeg4_video = 4,
    h263 = 5,
    h264 = 10,
    h264_dependent_view = 11,
    h264_mvc = 12,
    hevc = 13,
    vc1 = 15,
    jpeg2000 = 25,
    mpeg1_audio = 131,
    mpeg2_audio = 132,
    aes3_mpeg1_audio = 133,
    aes3_mpeg2_audio = 134,
    aac_latm = 142,
    aac_adts = 143,
    ac3 = 150,
    eac3 = 151,
    aes3_ac3 = 152,
    aes3_eac3 = 153,
    aes3_data_type_28 = 154,
    dvd_audio_mode_7 = 170,
    dts = 172,
    dvd_lpcm = 202,
    hdmv_lpcm = 203,
    aes3_pcm = 210,
    unsupported = 270,
    dvd_subpicture = 280,
    scte35 = 340,
    aes3_data = 350,
};

/// Whether a value equals one of the others.
template <typename T, typename... Others>
constexpr bool is_one_of(T value, Others... others) {
    return ((value == others) || ...);
}

constexpr bool in_range(FormatCode format, uint32_t first, uint32_t last) {
    return static_cast<uint32_t>(format) >= first && static_cast<uint32_t>(format) <= last;
}

constexpr bool is_video(FormatCode format) {
    return in_range(format, 2, 127);
}

constexpr bool is_audio(FormatCode format) {
    return in_range(format, 131, 258);
}

constexpr bool is_pcm(FormatCode format) {
    return in_range(format, 200, 259);
}

/// Formats that are delivered as they arrive, without a parser.
constexpr bool is_opaque(FormatCode format) {
    return in_range(format, 260, 512) && format != FormatCode::aes3_data;
}

constexpr bool is_subtitle_like(FormatCode format) {
    return in_range(format, 269, 269) || in_range(format, 280, 286);
}

/// Formats that travel as SMPTE 337M bursts in AES3 sample words.
constexpr bool is_aes3_burst(FormatCode format) {
    using enum FormatCode;
    return is_one_of(format, aes3_mpeg1_audio, aes3_mpeg2_audio, aes3_ac3, aes3_eac3, aes3_data_type_28, aes3_data);
}

/// One view of H.264, the base or a dependent one.
constexpr bool is_h264_view(FormatCode format) {
    return is_one_of(format, FormatCode::h264, FormatCode::h264_dependent_view);
}

constexpr bool is_ac3_family(FormatCode format) {
    return is_one_of(format, FormatCode::ac3, FormatCode::eac3);
}

constexpr bool is_aac(FormatCode format) {
    return is_one_of(format, FormatCode::aac_adts, FormatCode::aac_latm);
}

/// What a container says about a stream whose format is not known yet.
enum class StreamClass : uint8_t {
    other = 0,
    video = 1,
    audio = 2,
    ac3 = 3,
    lpcm = 4,
    subpicture = 5,
    dts = 8,
    dvd_audio_mode_7 = 9,
    vc1 = 10,
    aes3 = 11,
    hevc = 12,
    scte35 = 13,
    jpeg2000 = 14,
};

/// The stream_type of ISO/IEC 13818-1 table 2-34, and the private values that have a common meaning.
enum class StreamType : uint8_t {
    none = 0,
    mpeg1_video = 1,
    mpeg2_video = 2,
    mpeg1_audio = 3,
    mpeg2_audio = 4,
    private_sections = 5,
    private_pes = 6,
    aac_adts = 15,
    mpeg4_video = 16,
    aac_latm = 17,
    h264 = 27,
    mvc = 32,
    jpeg2000 = 33,
    hevc = 36,
    ac3 = 129,
    hdmv_eac3 = 132,
    atsc_eac3 = 135,
    hdmv_secondary_eac3 = 161,
    dts = 172,
    vc1 = 234,
};

}  // namespace common
