#include "parser_manager/attachment/pcm.h"

namespace parser_manager {
namespace {

class LPCMAttachment final : public PCMAttachment {
public:
    using PCMAttachment::PCMAttachment;

private:
    Verdict Describe(const Payload& payload, init_struct& format) override {
        const bool described = (format.format == common::FormatCode::dvd_lpcm && DescribeDvd(payload, format)) ||
                               (format.format == common::FormatCode::hdmv_lpcm && DescribeHdmv(payload, format));
        if (!described) return Verdict::refused;
        DescribeLinearSamples(format);
        return Verdict::described;
    }

    /// The header has the substream id, the count of frames and the pointer to the first before what matters here.
    static bool DescribeDvd(const Payload& payload, init_struct& format) {
        constexpr uint32_t kBits[] = {16, 20, 24};
        constexpr uint32_t kSampleRates[] = {48000, 96000, 0, 0};
        // By channels and quantisation; 0 where a disc cannot have that bit rate.
        constexpr uint16_t kSamplesPerPacket[8][3] = {{1004, 804, 670}, {502, 402, 334}, {334, 268, 222},
                                                      {250, 200, 166},  {200, 160, 134}, {166, 134, 0},
                                                      {142, 0, 0},      {124, 0, 0}};
        const uint8_t flags = payload.header.bytes[4];
        const uint8_t layout = payload.header.bytes[5];
        const uint32_t quantisation = layout >> 6;
        if (quantisation >= std::size(kBits)) return false;

        const uint32_t bits = kBits[quantisation];
        const uint32_t channels = (layout & 7) + 1;
        DescribeBlock(format, kSampleRates[layout >> 4 & 3], channels, bits, bits * channels / 8,
                      kSamplesPerPacket[channels - 1][quantisation]);
        format.lpcm_emphasis = flags >> 7;
        format.lpcm_mute = flags >> 6 & 1;
        format.lpcm_dynamic_range = payload.header.bytes[6];
        return true;
    }

    /// The header has the payload's size before what matters here.
    static bool DescribeHdmv(const Payload& payload, init_struct& format) {
        constexpr uint32_t kBits[] = {0, 16, 20, 24};
        // An odd number of channels travels with an empty one.
        constexpr uint32_t kChannels[16] = {0, 2, 0, 2, 4, 4, 4, 4, 6, 6, 8, 8};
        constexpr uint32_t kSampleRates[16] = {0, 48000, 0, 0, 96000, 192000};
        const uint8_t layout = payload.header.bytes[2];
        const uint32_t bits = kBits[payload.header.bytes[3] >> 6];
        const uint32_t channels = kChannels[layout >> 4];
        const uint32_t block_align = channels * BytesPerSample(bits);
        if (block_align == 0 || payload.length < block_align) return false;
        DescribeBlock(format, kSampleRates[layout & 15], channels, bits, block_align, payload.length / block_align);
        return true;
    }
};

}  // namespace

Attachment AttachLPCM(const AttachContext& context) {
    return std::make_unique<LPCMAttachment>(context);
}

}  // namespace parser_manager
