// The one way by which the container loops hand on a stream's payload.
#pragma once

#include "engine/demux/input_stream.h"

namespace engine {

using parser_manager::es_data_info_struct;

/// How many bytes at the start of each PES payload, after any substream id, are no part of the stream's data.
size_t private_header_size(const stream_struct& stream);

/// Makes `piece` the first of a PES payload of `payload_size` bytes (0 when that is open) that begins with
/// `private_header`.
void begin_payload(const stream_struct& stream, es_data_info_struct& piece, common::Bytes private_header,
                   size_t payload_size);

/// Sends a PES payload that is all there, and whose position `piece` has. One without data is passed over.
void send_whole_payload(input_stream_struct& input, es_data_info_struct piece, common::Bytes payload);

/// For a stream that takes whole PES packets: stores the start code and stream id of one as a piece of their own,
/// which `piece` describes, and the bytes after them as a piece that follows it.
void store_pes_start(input_stream_struct& input, es_data_info_struct piece, common::Bytes packet);

/// Delivers a piece as it is, or queues it.
void send_unparsed_downstream(input_stream_struct& input, const es_data_info_struct& piece, common::Bytes bytes);
/// For a stream that has stored all that it may: gives that up in favour of the piece.
void store_after_overflow(input_stream_struct& input, const es_data_info_struct& piece, common::Bytes bytes);

/// The two halves of `send_downstream`.
inline void store_piece(input_stream_struct& input, const es_data_info_struct& piece, common::Bytes bytes) {
    if (input.unparsed) return send_unparsed_downstream(input, piece, bytes);
    if (!input.manager.PutData(piece, bytes)) store_after_overflow(input, piece, bytes);
}
inline void parse_stored(input_stream_struct& input) {
    if (!input.unparsed) input.manager.FeedParser();
}

/// Has a piece parsed, or delivers it as it is. What goes wrong fails the parser.
inline void send_downstream(input_stream_struct& input, const es_data_info_struct& piece, common::Bytes bytes) {
    store_piece(input, piece, bytes);
    parse_stored(input);
}

}  // namespace engine
