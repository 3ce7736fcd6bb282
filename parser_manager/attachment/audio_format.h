/*
 * Copies what an audio probe read from a frame header into the fields of init_struct, with
 * DescribeDecodedFrame setting the PCM side for both coded formats.
 */
#pragma once

#include "parser_manager/records.h"
#include "spl/ac3/probe.h"
#include "spl/aes/parser.h"

namespace parser_manager {

/// Fills in what a frame of coded audio decodes to.
inline void DescribeDecodedFrame(init_struct& format, uint32_t sample_rate, uint32_t channels, uint32_t samples,
                                 uint8_t bits_per_sample = 16) {
    format.sample_rate = sample_rate;
    format.channels = static_cast<uint16_t>(channels);
    format.samples_per_frame = samples;
    format.bits_per_sample = bits_per_sample;
    // In bytes: 2 channels of 1152 samples at 16 bits give 2 * 1152 * 16 / 8 = 4608.
    format.pcm_frame_bytes = channels * samples * bits_per_sample / 8;
}

inline void DescribeMpegAudio(init_struct& format, const SPL_AES::AESHdr& header) {
    DescribeDecodedFrame(format, header.sample_rate(), header.is_single_channel() ? 1 : 2, header.samples_per_frame());
    format.audio_layer = static_cast<uint16_t>(header.layer());
    format.byte_rate = header.bit_rate() / 8;
}

inline void DescribeAC3(init_struct& format, const SPL_AC3::AC3StreamDescriptor& probe, uint32_t channels) {
    const SPL_AC3::AC3Hdr& header = probe.header;
    format.SetConfig(probe.GetHeaderBytes());
    DescribeDecodedFrame(format, header.sample_rate, channels, header.samples);
    format.audio_layer = header.acmod;
    format.ac3_stream_order = header.natural_byte_order;
    // A frame lasts samples / sample_rate seconds, so 1792 bytes with 1536 samples at 48000 Hz
    // give 56000 bytes per second. The header must state a nonzero count of samples.
    format.byte_rate = header.sample_rate * probe.frame_size / header.samples;
}

}  // namespace parser_manager
