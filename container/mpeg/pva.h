// PVA: one MPEG-2 video stream and one stream of MPEG audio PES packets, in packets that begin with "AV".
#pragma once

#include <optional>

#include "container/input/reader.h"
#include "container/input/search.h"

namespace container {

constexpr size_t kPvaHeaderSize = 8;
constexpr uint8_t kPvaVideoId = 1;
constexpr uint8_t kPvaAudioId = 2;

constexpr bool has_pva_sync(common::Bytes bytes) {
    return bytes.size() >= 2 && bytes[0] == 'A' && bytes[1] == 'V';
}

/// The bytes of a packet, its header included, as that header gives them.
constexpr size_t pva_packet_size(common::Bytes header) {
    return kPvaHeaderSize + common::read_be16(&header[6]);
}

struct PvaPacket {
    int64_t position;
    uint8_t stream_id;
    uint8_t counter;
    uint8_t flags;
    /// All of it, unless the input ends first. That of video may begin with a time stamp.
    common::Bytes payload;

    /// Video: the payload begins with a time stamp. Audio: it begins a PES packet.
    bool has_start_flag() const { return (flags & 0x10) != 0; }
};

/// Whether a packet begins at the position, and another right behind it.
bool is_at_pva_packet_pair(Reader& reader);

/// Consumes the next packet that begins at or before `last`. Nothing at the end of the data, on a failure, or when
/// the rest of the packet may yet follow.
std::optional<PvaPacket> parse_pva_header(Reader& reader, int64_t last = kNoLimit);

}  // namespace container
