// The byte after 00 00 01 in a system stream (ISO/IEC 13818-1 table 2-22), and DVD-Video's substreams.
#pragma once

#include <cstdint>

#include "common/stream_codes.h"

namespace container {

constexpr uint8_t kPackHeaderId = 0xBA;
constexpr uint8_t kSystemHeaderId = 0xBB;
constexpr uint8_t kProgramStreamMapId = 0xBC;
constexpr uint8_t kPrivateStream1 = 0xBD;
constexpr uint8_t kPaddingStream = 0xBE;
constexpr uint8_t kPrivateStream2 = 0xBF;
constexpr uint8_t kFirstAudioId = 0xC0;
constexpr uint8_t kFirstVideoId = 0xE0;

constexpr bool is_audio_id(uint8_t stream_id) {
    return (stream_id & 0xE0) == kFirstAudioId;
}

constexpr bool is_video_id(uint8_t stream_id) {
    return (stream_id & 0xF0) == kFirstVideoId;
}

/// Packets that belong to no stream.
constexpr bool is_filler_id(uint8_t stream_id) {
    return stream_id == kSystemHeaderId || stream_id == kPaddingStream;
}

/// False for the packets whose payload follows right after their length.
constexpr bool has_pes_header_extension(uint8_t stream_id) {
    constexpr uint8_t kEcm = 0xF0, kEmm = 0xF1, kDsmCc = 0xF2, kTypeE = 0xF8, kDirectory = 0xFF;
    return !is_filler_id(stream_id) &&
           !common::is_one_of(stream_id, kProgramStreamMapId, kPrivateStream2, kEcm, kEmm, kDsmCc, kTypeE, kDirectory);
}

// The first payload byte of private stream 1: one of these plus the stream's number.
constexpr uint8_t kFirstSubpictureSubstream = 0x20;
constexpr uint8_t kFirstAc3Substream = 0x80;
constexpr uint8_t kFirstDtsSubstream = 0x88;
constexpr uint8_t kFirstMode7Substream = 0x90;
constexpr uint8_t kFirstLpcmSubstream = 0xA0;

constexpr bool is_subpicture_substream(uint8_t substream_id) {
    return (substream_id & 0xE0) == kFirstSubpictureSubstream;
}

/// Whether an id is one of the eight audio substreams that begin at `first`.
constexpr bool is_audio_substream(uint8_t substream_id, uint8_t first) {
    return (substream_id & 0xF8) == first;
}

}  // namespace container
