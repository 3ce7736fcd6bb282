/*
 * Turns pieces into the records that a host receives. A push output is sent the bytes, then the
 * payload record, then the timing record, and the first refusal ends the delivery. The result
 * tells refused bytes from a refused record, which the parser treats differently. A host that
 * pulls gets the same payload record with a pointer to the bytes added.
 */
#include "splitter/split/delivery.h"

#include <algorithm>

#include "common/bufstream_output.h"

namespace splitter {
namespace {

// The id tells the receiver which record it gets, and the size lets it check that. Any answer but
// 0 is a refusal.
template <typename Record>
bool send_record(bufstream& output, uint32_t id, Record& record) {
    return output.exchange_info(&output, 0, id, &record, sizeof record) == 0;
}

}  // namespace

Delivery Courier::send_downstream(bufstream& output, const Piece& piece) const {
    const auto length = static_cast<uint32_t>(piece.bytes.size());
    // An empty piece writes nothing, but its records are still sent.
    if (!piece.bytes.empty() && !common::write_bytes(output, piece.bytes)) {
        host_.error("Unable to copy %d bytes to stream bufstream", common::message_size(length));
        return Delivery::bytes_refused;
    }

    payload_info_struct payload = describe(piece);
    if (!send_record(output, KV_INFO_PAYLOAD, payload)) return Delivery::record_refused;
    if (piece.is_unbounded) return Delivery::taken;

    timing_info_struct timing{};
    timing.start_time = piece.pts;
    timing.length = length;
    // Negative times mean that there is none. A pts of -1 is passed on as it is and marked
    // invalid, while a missing clock is sent as 0.
    timing.start_valid = piece.pts >= 0;
    timing.clock_valid = piece.clock >= 0;
    timing.clock = std::max<int64_t>(piece.clock, 0);
    return send_record(output, KV_INFO_TIMING, timing) ? Delivery::taken : Delivery::record_refused;
}

payload_info_struct Courier::lend(const Piece& piece) const {
    payload_info_struct record = describe(piece);
    // The pointer is borrowed from the piece and owns nothing.
    record.data = piece.bytes.data();
    return record;
}

inline payload_info_struct Courier::describe(const Piece& piece) const {
    payload_info_struct record = blank_;
    record.length = static_cast<uint32_t>(piece.bytes.size());
    record.packet_position = piece.packet_position;
    record.unit_position = piece.position;
    record.pts = piece.pts;
    record.frame_size = piece.frame_size;
    // Returning here leaves the flags and the header count blank, and avoids using piece.stream,
    // which may be null. A piece with a sub-header must have a stream, and the sub-header must fit
    // into header_bytes.
    if (piece.sub_header.empty()) return record;
    record.flags = sub_header_of(*piece.stream).flags;
    record.header_count = static_cast<uint8_t>(piece.sub_header.size());
    std::copy(piece.sub_header.begin(), piece.sub_header.end(), record.header_bytes);
    return record;
}

}  // namespace splitter
