/*
 * Splits a PVA stream into pieces of video and audio for their input streams. A step reads packets
 * until one belongs to a known stream and is no repeat, then sends its payload. Video goes on as
 * it is, after an optional time stamp. Audio is a run of PES packets that may begin and end
 * anywhere in the PVA packets, so the loop remembers how much payload is due, and the input's
 * transport state holds a header that is still incomplete.
 */
#include "common/start_code.h"
#include "container/mpeg/pva.h"
#include "engine/demux/parser.h"
#include "engine/demux/routing.h"

namespace engine {
namespace {

using namespace container;
using common::Bytes;

/// The bytes from the first audio PES packet on.
Bytes from_audio_packet(Bytes bytes) {
    // A start code of another kind is stepped over by one byte and the search goes on. A tail too
    // short to hold the stream id is returned too, so that the next packet can complete it.
    for (;; bytes = bytes.subspan(1)) {
        bytes = bytes.subspan(common::find_start_code_prefix(bytes));
        if (bytes.size() < common::kStartCodeSize || is_audio_id(stream_id_of(bytes))) return bytes;
    }
}

class PvaLoop final : public SplitLoop {
public:
    using SplitLoop::SplitLoop;

    Step step() override {
        while (const std::optional<PvaPacket> packet = parse_pva_header(parser_.reader, parser_.stop_position)) {
            input_stream_struct* input = parser_.streams.find_input_stream_by_pid(packet->stream_id);
            if (!input || is_repeated(input->transport, *packet)) continue;
            if (packet->has_start_flag() || packet_position_ < 0) packet_position_ = packet->position;
            packet->stream_id == kPvaVideoId ? send_video(*input, *packet) : send_audio(*input, *packet);
            return Step::done;
        }
        return parser_.reader.shortfall();
    }

    void reset() override {
        packet_position_ = kNoPosition;
        audio_left_ = 0;
    }

private:
    static bool is_repeated(TransportState& state, const PvaPacket& packet) {
        // The exchange stores the counter whether or not it is a repeat. A 5 after a 5 is one, but
        // equal counters of 0 or above 127 are let through.
        return std::exchange(state.continuity_counter, packet.counter) == packet.counter && packet.counter >= 1 &&
               packet.counter <= INT8_MAX;
    }

    /// `rest` is the end of the packet that was read last.
    void send(input_stream_struct& input, es_data_info_struct piece, Bytes rest, size_t size) {
        // The reader stands behind the packet, so the place is counted back from there: at 1000
        // with 200 bytes left, the piece begins at 800.
        piece.file_pos = parser_.reader.position() - std::ssize(rest);
        piece.packet_file_pos = packet_position_;
        send_downstream(input, piece, rest.first(size));
    }

    void send_video(input_stream_struct& input, const PvaPacket& packet) {
        common::ByteCursor cursor(packet.payload);
        const int64_t pts = packet.has_start_flag() ? cursor.u32() * common::kTicksPerTimestamp : kNoTime;
        if (cursor.left() > 0)
            send(input, {.pts = parser_.on_time_line(pts, packet.position)}, cursor.rest(), cursor.left());
    }

    void send_audio(input_stream_struct& input, const PvaPacket& packet) {
        constexpr uint8_t kPostBytes = 0x03;
        if ((packet.flags & kPostBytes) != 0) packet_position_ = packet.position;
        if (packet.has_start_flag()) {
            audio_left_ = 0;
            input.transport.header.clear();
        }
        for (Bytes rest = packet.payload; !rest.empty() && !parser_.failed();) {
            if (audio_left_ == 0) {
                begin_audio_packet(input.transport.header, rest, packet.position);
                continue;
            }
            const size_t size = std::min(audio_left_, rest.size());
            // The exchange leaves an empty description behind, so the time stamp and payload start
            // go with the first piece of a PES packet alone.
            send(input, std::exchange(next_audio_piece_, {}), rest, size);
            audio_left_ -= size;
            rest = rest.subspan(size);
        }
    }

    /// Takes the next PES header from the front of `rest`, or as much of it as is there.
    void begin_audio_packet(HeaderAssembler& assembler, Bytes& rest, int64_t position) {
        // A header that is partly gathered goes on with the very next bytes, without a new search.
        if (assembler.bytes().empty()) rest = from_audio_packet(rest);
        if (!assembler.gather(rest, pes_header_size)) return;
        if (const std::optional<PesHeader> header = parse_mpeg2_pes_header(assembler.bytes())) {
            // Without a length no payload is due, and send_audio() searches for the next audio
            // header right behind this one.
            audio_left_ = header->payload_size.value_or(0);
            next_audio_piece_ = {.pts = parser_.on_time_line(header->pts, position), .payload_start = true};
        }
        assembler.clear();
    }

    /// Of the last packet that began a picture or an audio PES packet.
    int64_t packet_position_ = kNoPosition;
    /// What is still to come of the audio PES packet's payload.
    size_t audio_left_ = 0;
    es_data_info_struct next_audio_piece_;
};

}  // namespace

std::unique_ptr<SplitLoop> split_pva(parser_struct& parser) {
    return std::make_unique<PvaLoop>(parser);
}

}  // namespace engine
