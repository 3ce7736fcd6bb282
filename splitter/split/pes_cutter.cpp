#include "splitter/split/pes_cutter.h"

namespace splitter {

using common::Bytes;

/// True when the header is whole and payload follows it in `bytes`.
bool PesCutter::read_header(const Cursor& cursor, const stream_struct& stream, Bytes& bytes, Piece& piece) {
    const SubHeaderLayout layout = sub_header_of(stream);
    if (!header_.gather(bytes, [&](Bytes so_far) { return container::pes_header_size(so_far) + layout.size; }))
        return false;

    const Bytes gathered = header_.bytes();
    const auto header = may_begin_pes(gathered) ? container::parse_mpeg2_pes_header(gathered) : std::nullopt;
    // Elsewhere a length that ends inside the headers makes the packet of no use.
    if (!header ||
        (!ends_at_unit_start_ && header->payload_size && container::packet_size_of(gathered) < gathered.size())) {
        abandon();
        bytes = {};
        return false;
    }
    const std::optional<size_t> payload_size =
        ends_at_unit_start_ ? container::bounded_payload_size(*header, gathered, bytes) : header->payload_size;

    left_ = payload_size ? *payload_size - layout.size : kUnbounded;
    if (container::is_filler_id(container::stream_id_of(gathered))) {
        pass(bytes);
        abandon();
        return false;
    }
    if (left_ == 0) {
        pass(bytes);
        return false;
    }
    // The time stamp and the sub-header wait for the first byte of the payload.
    if (bytes.empty()) return false;

    state_ = State::payload;
    frame_size_ = payload_size ? layout.frame_size(*payload_size) : 0;
    piece.sub_header = gathered.subspan(header->size);
    piece.pts = cursor.on_time_line(header->pts, cursor.reader.position() - 1);
    return true;
}

/// Bytes behind a length in its own transport packet mark one that overflowed or is too small: they and what follows
/// are payload up to the next unit start. A length that ended with a transport packet holds while stuffing follows it,
/// up to the next unit start: any other bytes there are more of its payload. Either way, all of a PES header may begin
/// a packet there.
void PesCutter::follow_length(Bytes bytes) {
    if (container::begins_with_pes_header(bytes))
        begin();
    else if (state_ == State::past_length || !container::is_stuffing(bytes))
        run_on();
}

}  // namespace splitter
