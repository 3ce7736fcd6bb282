#pragma once

#include "common/aes3.h"
#include "common/clock.h"
#include "container/mpeg/nav_packet.h"
#include "splitter/media.h"

namespace splitter {

/// A payload, or as much of one as a packet holds. Its bytes last until its parser reads on.
struct Piece {
    /// Null when nobody has chosen what the piece belongs to.
    const stream_struct* stream = nullptr;
    // The positions and the time stamp are kept apart. They are written one by one, and a processor stalls when it is
    // to load two of them at once right afterwards, as compilers would have it do.
    /// Of the pack or packet that carries the piece.
    int64_t packet_position = common::kNoPosition;
    common::Bytes bytes;
    /// Of the first of the bytes.
    int64_t position = common::kNoPosition;
    /// What the stream's format puts before the payload, in the first piece of a PES packet.
    common::Bytes sub_header;
    int64_t pts = common::kNoTime;
    /// The SCR or PCR that came with the piece.
    int64_t clock = common::kNoTime;
    /// The size of the whole payload, for the formats that state it.
    uint32_t frame_size = 0;
    /// The piece is from a program stream's PES packet of length 0.
    bool is_unbounded = false;
    /// Set for a DVD's navigation packets.
    std::optional<container::NavKind> navigation;
};

/// The header that a format puts at the start of every PES payload. A DVD's begins with the substream id.
struct SubHeaderLayout {
    size_t size = 0;
    /// KV_PAYLOAD_*.
    uint32_t flags = 0;
    bool states_frame_size = false;

    /// From the size of a PES payload that has room for the header.
    constexpr uint32_t frame_size(size_t payload_size) const {
        return states_frame_size ? static_cast<uint32_t>(payload_size - size) : 0;
    }
};

constexpr SubHeaderLayout sub_header_of(const stream_struct& stream) {
    constexpr size_t kHdmvLpcmSize = 4, kDvdAudioSize = 4, kDvdLpcmSize = 7, kSubpictureSize = 1;
    using enum StreamKind;
    switch (stream.kind) {
        case aes3_pcm: return {common::Aes3Header::kSize, KV_PAYLOAD_START | KV_PAYLOAD_AES3_PCM, true};
        case aes3_non_pcm: return {common::Aes3Header::kSize, KV_PAYLOAD_START | KV_PAYLOAD_AES3_NON_PCM, true};
        case hdmv_lpcm: return {kHdmvLpcmSize, KV_PAYLOAD_START | KV_PAYLOAD_HDMV_LPCM, true};
        default: break;
    }
    if (stream.substream_id == 0) return {};
    if (common::is_one_of(stream.kind, ac3, eac3, dts, dvd_mode7_audio)) return {kDvdAudioSize, KV_PAYLOAD_START};
    if (stream.kind == lpcm) return {kDvdLpcmSize, KV_PAYLOAD_START | KV_PAYLOAD_LPCM_HEADER | KV_PAYLOAD_DVD_LPCM};
    if (stream.kind == dvd_subpicture) return {kSubpictureSize, KV_PAYLOAD_START};
    return {};
}

}  // namespace splitter
