/*
 * Takes the payload that the container loops find and stores, parses or delivers it for one input
 * stream. The stream's format and substream id decide how many bytes of private header move from
 * the front of a payload into the piece's description. Parsed streams put their pieces into the
 * parser manager, while unparsed ones push, report or queue them as units, depending on the
 * delivery mode. When the store is full, its content gives way to the new piece.
 */
#include "engine/demux/routing.h"

#include "common/start_code.h"
#include "container/mpeg/stream_id.h"
#include "engine/demux/delivery.h"
#include "engine/demux/parser.h"

namespace engine {
namespace {

using common::Bytes;
using common::message_size;

enum class PrivateHeaderKind : uint8_t { none, subpicture, coded_audio, dvd_lpcm, pcm };

PrivateHeaderKind kind_of_substream(uint8_t substream_id) {
    using namespace container;
    if (is_subpicture_substream(substream_id)) return PrivateHeaderKind::subpicture;
    if (is_audio_substream(substream_id, kFirstAc3Substream)) return PrivateHeaderKind::coded_audio;
    if (is_audio_substream(substream_id, kFirstLpcmSubstream)) return PrivateHeaderKind::dvd_lpcm;
    return PrivateHeaderKind::none;
}

// PCM is tested first because its header does not depend on a substream. For the rest, a substream
// id of 0 means no private header, and an unknown format is judged by the range that the id falls
// in.
PrivateHeaderKind private_header_kind(const stream_struct& stream) {
    if (stream.stream_class == StreamClass::aes3 || stream.format_code == FormatCode::hdmv_lpcm)
        return PrivateHeaderKind::pcm;
    if (stream.substream_id == 0) return PrivateHeaderKind::none;
    switch (stream.format_code) {
        case FormatCode::ac3:
        case FormatCode::eac3:
        case FormatCode::dts: return PrivateHeaderKind::coded_audio;
        case FormatCode::dvd_lpcm: return PrivateHeaderKind::dvd_lpcm;
        case FormatCode::dvd_subpicture: return PrivateHeaderKind::subpicture;
        case FormatCode::unknown: return kind_of_substream(stream.substream_id);
        default: return PrivateHeaderKind::none;
    }
}

}  // namespace

// Leaves out the substream id, which begin_payload() adds itself. A subpicture has no further
// bytes, yet it is a kind of its own so that its id is still recorded.
size_t private_header_size(const stream_struct& stream) {
    switch (private_header_kind(stream)) {
        case PrivateHeaderKind::coded_audio: return 3;
        case PrivateHeaderKind::dvd_lpcm: return 6;
        case PrivateHeaderKind::pcm: return 4;
        default: return 0;
    }
}

void begin_payload(const stream_struct& stream, es_data_info_struct& piece, Bytes private_header, size_t payload_size) {
    piece.payload_start = true;
    const PrivateHeaderKind kind = private_header_kind(stream);
    if (kind == PrivateHeaderKind::none) return;

    parser_manager::PrivateHeader& header = piece.private_header;
    // Coded audio thus records four bytes, DVD LPCM seven and a subpicture one, while PCM has no
    // id in front.
    if (kind != PrivateHeaderKind::pcm) header.bytes[header.count++] = stream.substream_id;
    for (const uint8_t byte : private_header) header.bytes[header.count++] = byte;
    // The minimum keeps an open payload at 0 instead of letting it wrap around. A payload of 2013
    // bytes with a header of 3 gives 2010.
    piece.payload_length = static_cast<uint32_t>(payload_size - std::min(payload_size, private_header.size()));
}

void send_whole_payload(input_stream_struct& input, es_data_info_struct piece, Bytes payload) {
    const size_t header_size = private_header_size(input.stream);
    // Has to come before first(), which needs that many bytes. It also drops an empty payload when
    // there is no private header.
    if (payload.size() <= header_size) return;
    begin_payload(input.stream, piece, payload.first(header_size), payload.size());
    piece.file_pos += static_cast<int64_t>(header_size);
    send_downstream(input, piece, payload.subspan(header_size));
}

void store_pes_start(input_stream_struct& input, es_data_info_struct piece, Bytes packet) {
    const Bytes start_code = common::take(packet, common::kStartCodeSize);
    piece.payload_start = true;
    store_piece(input, piece, start_code);
    if (start_code.size() == packet.size() || input.parser.failed()) return;
    const es_data_info_struct rest{.file_pos = piece.file_pos + std::ssize(start_code),
                                   .packet_file_pos = piece.packet_file_pos};
    store_piece(input, rest, packet.subspan(start_code.size()));
}

void send_unparsed_downstream(input_stream_struct& input, const es_data_info_struct& piece, Bytes bytes) {
    au_struct unit{
        .size = static_cast<uint32_t>(bytes.size()),
        .file_pos = piece.file_pos,
        .packet_file_pos = piece.packet_file_pos,
        .pts = piece.pts,
        .pcr = piece.pcr,
        .private_header = piece.private_header,
        .payload_start = piece.payload_start,
    };
    if (input.mode == DeliveryMode::push_normal) {
        if (!push_unit(input, unit, bytes))
            input.parser.fail("Unable to send %d unparsed bytes downstream", message_size(bytes.size()));
    } else if (input.mode == DeliveryMode::none) {
        input.parser.on_unit(input, unit);
    } else {
        // The reader may have moved on by the time that the piece is fetched.
        if (!input.manager.Append(bytes)) store_after_overflow(input, piece, bytes);
        // Must follow the store, as the unit ends where writing stopped: 500 bytes that end at
        // 10500 begin at 10000.
        unit.stream_pos = input.manager.GetWritePosition() - unit.size;
        input.queue.push_back(unit);
    }
}

// The piece is tried once more after the flush, and if it still does not fit, the parser fails.
void store_after_overflow(input_stream_struct& input, const es_data_info_struct& piece, Bytes bytes) {
    input.parser.host.warning("Buffer overflow: flushing current buffer...", message_size(bytes.size()));
    input.drop_buffered();
    if (!input.manager.PutData(piece, bytes))
        input.parser.fail("Unable to copy %d bytes to parser manager", message_size(bytes.size()));
}

}  // namespace engine
