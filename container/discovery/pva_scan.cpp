/*
 * Recognises a PVA input by two packets in a row, and lists its video and audio streams by their
 * first useful packets.
 */
#include "container/discovery/pva_scan.h"

#include "container/mpeg/pva.h"

namespace container {

bool starts_with_pva(Reader& reader, int64_t start) {
    if (!go_to(reader, start) || !is_at_pva_packet_pair(reader)) return false;
    // The pair test above has to come first, so that there is a header to index.
    return common::is_one_of(reader.peek(kPvaHeaderSize)[2], kPvaVideoId, kPvaAudioId);
}

std::vector<FoundStream> scan_pva(Reader& reader, int64_t start, int64_t limit) {
    using common::StreamClass;
    std::vector<FoundStream> streams;
    go_to(reader, start);
    while (streams.size() < 2) {
        const std::optional<PvaPacket> packet = parse_pva_header(reader, limit - 1);
        if (!packet) break;
        if (!streams.empty() && streams[0].pid == packet->stream_id) continue;
        // Audio counts only from a payload that begins with a start code, since the stream id is
        // read from there.
        const bool starts_pes =
            packet->payload.size() >= common::kStartCodeSize && common::has_start_code_prefix(packet->payload);
        if (packet->stream_id == kPvaVideoId)
            streams.push_back({StreamClass::video, common::StreamType::mpeg2_video, kPvaVideoId, kFirstVideoId});
        else if (packet->stream_id == kPvaAudioId && starts_pes)
            streams.push_back({StreamClass::audio, {}, kPvaAudioId, stream_id_of(packet->payload)});
    }
    return streams;
}

}  // namespace container
