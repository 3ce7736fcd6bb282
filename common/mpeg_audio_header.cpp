/*
 * Derives the rates, sample count and byte length of an MPEG audio frame from its header's bit
 * fields. The frame size is computed from the other three values. The table lookups are unchecked,
 * so a reserved layer, bit rate index 15 or sampling code 3 would index past a table.
 */
#include "common/mpeg_audio_header.h"

namespace common {
namespace {

// Kilobits per second by layer and bitrate_index.
constexpr uint16_t kMpeg1BitRates[3][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
constexpr uint16_t kLowRateBitRates[3][15] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr uint32_t kMpeg1SampleRates[] = {44100, 48000, 32000};

}  // namespace

uint32_t MpegAudioHeader::bit_rate() const {
    return (version() == Version::mpeg1 ? kMpeg1BitRates : kLowRateBitRates)[layer() - 1][bitrate_index()] * 1000U;
}

uint32_t MpegAudioHeader::sample_rate() const {
    // MPEG-2 halves the MPEG-1 rates and 2.5 quarters them: 44100 becomes 22050 or 11025.
    const uint32_t divisor = version() == Version::mpeg1 ? 1 : version() == Version::mpeg2 ? 2 : 4;
    return kMpeg1SampleRates[sampling_frequency()] / divisor;
}

uint32_t MpegAudioHeader::samples_per_frame() const {
    if (layer() == 1) return 384;
    return layer() == 3 && version() != Version::mpeg1 ? 576 : 1152;
}

uint32_t MpegAudioHeader::frame_size() const {
    const uint32_t slot_size = layer() == 1 ? 4 : 1;
    // Layer III of MPEG-1 at 128000 bit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 slots, so
    // 418 bytes with padding.
    const uint32_t slots = samples_per_frame() / 8 / slot_size * bit_rate() / sample_rate();
    return slots == 0 ? 0 : (slots + padding_bit()) * slot_size;
}

}  // namespace common
