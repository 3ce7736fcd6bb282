/*
 * Finds the format of a stream from the private headers of its packets, for formats that need no
 * parser. Attach cuts the payload behind a header out of the window and hands it to the derived
 * class's Describe, whose verdict decides whether to wait, go on to the next header or build a
 * consumer. The two static helpers fill in the sample layout, DescribeBlock first and
 * DescribeLinearSamples from its results.
 */
#include "parser_manager/attachment/pcm.h"

#include "parser_manager/consumers/pcm.h"

namespace parser_manager {

ParserPair PCMAttachment::Attach(common::Bytes window, init_struct& format) {
    const SideLists::PrivateHeaderList& headers = context_.lists.GetPrivateHeaders();
    // next_header_ outlives the call. A break leaves it in place, so the next Attach tries the
    // same header again with more data, while a refused header is passed for good.
    for (; next_header_ < headers.size(); ++next_header_) {
        const private_header_entry_struct& entry = headers[next_header_];
        const std::optional<int64_t> end = FindPayloadEnd(headers, next_header_);
        if (!end) break;
        // Nothing is consumed before a consumer exists, so stream positions are offsets in the window.
        const auto size = static_cast<uint32_t>(*end - entry.stream_pos);
        const common::Bytes bytes = common::take(common::drop(window, static_cast<size_t>(entry.stream_pos)), size);
        // The larger length wins: with 0 announced and 960 bytes found, it is 960. The payload is
        // whole once the window holds the full distance to its end.
        const Payload payload{entry.header, std::max(entry.payload_length, size), bytes, bytes.size() == size};

        const Verdict verdict = Describe(payload, format);
        if (verdict == Verdict::undecided) break;
        if (verdict == Verdict::refused) continue;
        // Data that Describe found to be opaque goes to the binary attachment, which publishes it
        // without a sample layout.
        return common::is_opaque(format.format) ? AttachBinary(context_)->Create(format) : Create(format);
    }
    return {};
}

ParserPair PCMAttachment::Create(const init_struct& format) {
    return {.consumer = std::make_unique<demux_mp2_CEventConsumerPCM>(context_.lists, format)};
}

void PCMAttachment::DescribeBlock(init_struct& format, uint32_t sample_rate, uint32_t channels, uint32_t bits,
                                  uint32_t block_align, uint32_t samples) {
    format.sample_rate = format.pcm_rate = sample_rate;
    format.bits_per_sample = format.pcm_bits = static_cast<uint8_t>(bits);
    format.channels = static_cast<uint16_t>(channels);
    format.block_align = static_cast<uint8_t>(block_align);
    format.samples_per_frame = samples;
    format.frame_bytes = samples * block_align;
}

void PCMAttachment::DescribeLinearSamples(init_struct& format) {
    constexpr uint8_t kConfig[] = {0, 0, 0, 6};
    // Samples take whole bytes here: two channels of 20 bits make 2 * 3 = 6 bytes, so 240 samples
    // fill a frame of 1440 bytes.
    const uint32_t bytes_of_all_channels = format.channels * BytesPerSample(format.bits_per_sample);
    format.pcm_frame_bytes = format.samples_per_frame * bytes_of_all_channels;
    format.byte_rate = format.sample_rate * bytes_of_all_channels;
    format.SetConfig(kConfig);
}

}  // namespace parser_manager
