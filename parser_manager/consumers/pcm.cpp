/*
 * Cuts a PCM byte stream into blocks along the private headers in the side lists. OnPayload drops
 * bytes ahead of the first header and publishes its payload once that has arrived in full; Flush
 * publishes a last payload of unknown length.
 */
#include "parser_manager/consumers/pcm.h"

namespace parser_manager {

std::optional<int64_t> FindPayloadEnd(const SideLists::PrivateHeaderList& headers, size_t index) {
    const private_header_entry_struct& entry = headers[index];
    // A length of 0 means unbounded, and INT64_MAX then lets the next entry decide. An entry at
    // 1000 with length 400 ends at 1400, or at 1200 if the next one starts there.
    const int64_t announced = entry.payload_length != 0 ? entry.stream_pos + entry.payload_length : INT64_MAX;
    if (index + 1 < headers.size()) return std::min(announced, headers[index + 1].stream_pos);
    return entry.payload_length != 0 ? std::optional(announced) : std::nullopt;
}

void demux_mp2_CEventConsumerPCM::OnPayload(int64_t end) {
    const SideLists::PrivateHeaderList& headers = lists_.GetPrivateHeaders();
    while (!headers.empty()) {
        DropBytes(headers.front().stream_pos);
        const std::optional<int64_t> payload_end = FindPayloadEnd(headers, 0);
        // An incomplete payload keeps its header and bytes for a later call.
        if (!payload_end || *payload_end > end) return;
        EmitBlock(*payload_end);
    }
    DropBytes(end);
}

void demux_mp2_CEventConsumerPCM::Flush(int64_t end) {
    const SideLists::PrivateHeaderList& headers = lists_.GetPrivateHeaders();
    if (!headers.empty() && !FindPayloadEnd(headers, 0)) EmitBlock(end);
}

void demux_mp2_CEventConsumerPCM::UpdateTimestamps(au_struct& unit) {
    if (block_align_ == 0 || sample_rate_ == 0) return;
    // The duration is still that of the block before, which is how much later this one begins.
    demux_mp2_CEventConsumerBase::UpdateTimestamps(unit);
    // With 4 bytes per block, 1920 bytes are 480 samples, or 10 ms at 48000 Hz.
    const uint32_t samples = unit.size / block_align_;
    unit.duration = frame_duration_ = static_cast<double>(samples * common::kTicksPerSecond) / sample_rate_;
}

/// Uses up the first private header.
void demux_mp2_CEventConsumerPCM::EmitBlock(int64_t end) {
    const PrivateHeader header = lists_.GetPrivateHeaders().take_front().header;
    au_struct unit{.private_header = header};
    if (!DescribeUnit(unit, end)) return;
    lists_.PopTimestamps(unit);
    lists_.MapFilePosition(unit);
    unit.marker_count = lists_.CountMarkers(end);
    UpdateTimestamps(unit);
    pending_start_ = end;
    Publish(unit);
}

void demux_mp2_CEventConsumerPCM::DropBytes(int64_t end) {
    if (end <= pending_start_) return;
    // Only the effect on the lists matters here, as this unit is never published. It sits at `end
    // - 1` because `end` itself may begin a block.
    au_struct last_byte{.stream_pos = end - 1};
    lists_.PopTimestamps(last_byte);
    lists_.MapFilePosition(last_byte);
    PublishLeadingBytes(end);
}

}  // namespace parser_manager
