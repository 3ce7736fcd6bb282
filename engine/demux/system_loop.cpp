/*
 * Walks the packets of MPEG-1 system streams and MPEG-2 program streams and sends their payload to
 * inputs found by stream or substream id. The base class peeks at a packet, notes the place and
 * clock of a pack, and leaves other packets except filler to the derived class, whose outcome
 * tells how the reader moves on. Program streams have a second mode for video packets of bare PES
 * input that have no usable length: the header is consumed first, and the payload then goes out
 * piece by piece until the packet ends.
 */
#include "common/start_code.h"
#include "container/mpeg/system_framer.h"
#include "engine/demux/parser.h"
#include "engine/demux/routing.h"

namespace engine {
namespace {

using namespace container;
using common::Bytes;

/// What has become of a packet.
enum class Outcome : uint8_t {
    /// The step is done.
    handed_on,
    skipped,
    /// It is not what it seemed, and neither is its length.
    false_start,
    /// It has no length, and its header has been consumed.
    unbounded,
    /// Its header reaches beyond the data.
    incomplete,
};

/// What MPEG-1 system streams and MPEG-2 program streams have in common: packs of packets with a length.
class SystemLoop : public SplitLoop {
public:
    SystemLoop(parser_struct& parser, bool is_mpeg2) : SplitLoop(parser), is_mpeg2_(is_mpeg2) {}

    Step step() override {
        Reader& reader = parser_.reader;
        while (const std::optional<SystemPacket> packet =
                   parser_.navigator.peek_packet(reader, parser_.media.files, parser_.stop_position)) {
            // Peeking leaves the reader in place, so an outcome that lets the loop go on has to
            // move it, or the same packet would come back.
            switch (take(*packet)) {
                case Outcome::handed_on: packet->consume(reader); return Step::done;
                case Outcome::skipped: packet->consume(reader); break;
                // The length of a false start could lead past real packets, so the search resumes
                // right behind the start code.
                case Outcome::false_start: reader.consume(common::kStartCodeSize); break;
                case Outcome::unbounded: return Step::done;
                // Nothing has been consumed, so a later step finds the same packet again.
                case Outcome::incomplete: return reader.shortfall();
            }
        }
        return reader.shortfall();
    }

    void reset() override {
        pack_position_ = kNoPosition;
        clock_ = kNoTime;
    }

protected:
    virtual Outcome take_packet(const SystemPacket& packet) = 0;

    /// The clock of the pack, for a packet that is handed on. In a program stream only the first packet has it.
    int64_t take_clock() { return is_mpeg2_ ? std::exchange(clock_, kNoTime) : clock_; }

    /// Describes the bytes from `offset` on.
    es_data_info_struct piece_of(const SystemPacket& packet, size_t offset, int64_t pts = kNoTime) {
        // take_clock() empties the clock of a program stream, so this must be called once per
        // packet, for one that is sent on. The place is that of the payload: a packet at 2048 with
        // an offset of 14 gives 2062.
        return {.pts = pts,
                .pcr = {take_clock()},
                .file_pos = packet.position + static_cast<int64_t>(offset),
                .packet_file_pos = pack_position_};
    }

    /// Hands on the bytes from `offset` on, or the whole packet to a stream that wants PES packets.
    Outcome send(input_stream_struct* input, const SystemPacket& packet, size_t offset, int64_t pts = kNoTime) {
        if (!input) return Outcome::skipped;
        if (input->pes_output) {
            store_pes_start(*input, piece_of(packet, 0), packet.bytes);
            parse_stored(*input);
        } else {
            // Tested before piece_of(), so that a packet without payload does not use up the
            // clock.
            if (offset >= packet.bytes.size()) return Outcome::skipped;
            send_whole_payload(*input, piece_of(packet, offset, pts), packet.bytes.subspan(offset));
        }
        return Outcome::handed_on;
    }

    int64_t pack_position_ = kNoPosition;
    int64_t clock_ = kNoTime;

private:
    Outcome take(const SystemPacket& packet) {
        if (packet.pack) {
            if (packet.pack->is_mpeg2 != is_mpeg2_) return Outcome::false_start;
            pack_position_ = packet.position;
            clock_ = packet.pack->scr;
            return Outcome::skipped;
        }
        if (is_filler_id(packet.stream_id())) return Outcome::skipped;
        // In a stream of bare PES packets each one stands in for its own pack. Elsewhere the first
        // packet does so until a pack arrives, so that pieces have a packet_file_pos from the
        // start.
        if (parser_.media.pes_only || pack_position_ < 0) pack_position_ = packet.position;
        return take_packet(packet);
    }

    bool is_mpeg2_;
};

class Mpeg1SystemLoop final : public SystemLoop {
public:
    explicit Mpeg1SystemLoop(parser_struct& parser) : SystemLoop(parser, false) {}

private:
    Outcome take_packet(const SystemPacket& packet) override {
        input_stream_struct* input = parser_.streams.find_input_stream_by_id(packet.stream_id());
        if (packet.stream_id() == kPrivateStream2) return send(input, packet, kPesPrefixSize);

        const auto [header, is_corrupt] = parse_mpeg1_packet_header(packet.bytes);
        if (header) return send(input, packet, header->size, parser_.on_time_line(header->pts, packet.position));
        // Without a header the packet is a false start, unless the header is corrupt. That fails
        // the parser, but just for a stream that has an input; for others the packet is skipped.
        if (!is_corrupt) return Outcome::false_start;
        if (!input) return Outcome::skipped;
        parser_.fail();
        return Outcome::handed_on;
    }
};

class ProgramStreamLoop final : public SystemLoop {
public:
    explicit ProgramStreamLoop(parser_struct& parser) : SystemLoop(parser, true) {}

    Step step() override {
        if (!unbounded_) {
            const Step result = SystemLoop::step();
            // If the base step has just begun an unbounded packet, it has sent nothing yet, so
            // this step goes on to the first piece.
            if (!unbounded_) return result;
        }
        return send_downstream_zero_PES(*unbounded_);
    }

    void reset() override {
        SystemLoop::reset();
        unbounded_.reset();
    }

private:
    /// A PES packet that runs up to the next one of its stream.
    struct UnboundedPacket {
        uint8_t stream_id;
        es_data_info_struct next_piece;
    };

    Outcome take_packet(const SystemPacket& packet) override {
        const uint8_t stream_id = packet.stream_id();
        if (stream_id == kPrivateStream2 && parser_.media.has_dvd_substreams()) return take_navigation(packet);
        if (!has_pes_header_extension(stream_id)) return take_plain_packet(packet);

        input_stream_struct* input = parser_.streams.find_input_stream_by_id(stream_id);
        // A packet size of no more than the prefix stands for a missing length.
        const bool has_length = packet_size_of(packet.bytes) > kPesPrefixSize;
        if (input && !input->pes_output && parser_.media.pes_only && is_video_id(stream_id) &&
            (!has_length || parser_.media.unbounded_video))
            return begin_unbounded(packet);
        const bool has_substreams = stream_id == kPrivateStream1 && parser_.media.has_dvd_substreams();
        // A host that takes whole packets judges their headers itself.
        if (input && input->pes_output && has_length && !has_substreams) return send(input, packet, 0);
        // Asked before looking at `input`, so that the length of an unwanted packet is used for
        // skipping only when its header has the marker.
        if (!has_mpeg2_marker(packet.bytes)) return Outcome::false_start;
        if (!input) return Outcome::skipped;

        const std::optional<PesHeader> header = parse_mpeg2_pes_header(packet.bytes);
        if (!header) return Outcome::false_start;
        const int64_t pts = parser_.on_time_line(header->pts, packet.position);
        if (!has_substreams) return send(input, packet, header->size, pts);
        // The substream id is read at this offset below, so a packet that ends with its header has
        // to leave here. After a header of 14 bytes, byte 14 is the id and the data begins at 15.
        if (header->size == packet.bytes.size()) return Outcome::skipped;
        input = parser_.streams.find_input_stream_by_substream(stream_id, packet.bytes[header->size]);
        return send(input, packet, header->size + 1, pts);
    }

    /// A DVD navigation packet goes on as its data alone, without a clock, which it leaves to the packet after it.
    Outcome take_navigation(const SystemPacket& packet) {
        const std::optional<NavPacket> nav = decode_nav_packet(packet.bytes);
        if (!nav) return Outcome::skipped;
        // Stays ahead of the search for an input, so that the navigator learns of the packet even
        // if no stream takes it.
        if (nav->kind == NavKind::dsi) parser_.navigator.note_dsi(Dsi(nav->data), pack_position_);
        const auto substream_id = static_cast<uint8_t>(nav->kind);
        input_stream_struct* input = parser_.streams.find_input_stream_by_substream(kPrivateStream2, substream_id);
        if (!input) return Outcome::skipped;
        const es_data_info_struct piece{.file_pos = packet.position + static_cast<int64_t>(kPesPrefixSize + 1),
                                        .packet_file_pos = pack_position_};
        send_downstream(*input, piece, nav->data);
        return Outcome::handed_on;
    }

    Outcome take_plain_packet(const SystemPacket& packet) {
        input_stream_struct* input = parser_.streams.find_input_stream_by_id(packet.stream_id());
        // A packet that has an input is not reported. Without one, send() returns skipped after
        // the report.
        if (!input) parser_.psi_callbacks.report_payload(packet.stream_id(), packet.bytes.subspan(kPesPrefixSize));
        return send(input, packet, kPesPrefixSize);
    }

    Outcome begin_unbounded(const SystemPacket& packet) {
        Reader& reader = parser_.reader;
        const uint8_t stream_id = packet.stream_id();
        const size_t header_size = pes_header_size(reader.peek(kPesFixedHeaderSize));
        const Bytes bytes = reader.peek(header_size);
        if (bytes.size() < header_size) return Outcome::incomplete;
        const std::optional<PesHeader> header = parse_mpeg2_pes_header(bytes);
        if (!header) return Outcome::false_start;

        unbounded_ = {stream_id, {.pts = parser_.on_time_line(header->pts, packet.position), .payload_start = true}};
        // Moves to the payload, where the pieces begin. The outcome tells step() not to consume
        // the packet again.
        reader.consume(header->size);
        return Outcome::unbounded;
    }

    Step send_downstream_zero_PES(UnboundedPacket& packet) {
        Reader& reader = parser_.reader;
        input_stream_struct* input = parser_.streams.find_input_stream_by_id(packet.stream_id);
        const int64_t position = reader.position();
        const std::optional<UnboundedPiece> piece =
            next_unbounded_piece(reader, packet.stream_id, kMaxUnboundedPieceSize);
        if (!piece) return reader.shortfall();
        // Without an input the pieces are still read, as the end of the packet has to be found.
        if (input && !piece->bytes.empty()) {
            // Leaves an empty description behind, so the time stamp and payload start go with the
            // first piece that has data. An empty piece does not use them up.
            es_data_info_struct description = std::exchange(packet.next_piece, {});
            description.file_pos = position;
            description.packet_file_pos = pack_position_;
            send_downstream(*input, description, piece->bytes);
        }
        // `packet` refers to what unbounded_ holds, so it must not be used after this.
        if (piece->ends_packet) unbounded_.reset();
        return Step::done;
    }

    static constexpr size_t kMaxUnboundedPieceSize = 128 * common::kKiB;

    // Set from the header to the end of the packet. While it is set, step() looks for no other
    // packet.
    std::optional<UnboundedPacket> unbounded_;
};

}  // namespace

std::unique_ptr<SplitLoop> split_mpeg1_system(parser_struct& parser) {
    return std::make_unique<Mpeg1SystemLoop>(parser);
}

std::unique_ptr<SplitLoop> split_program_stream(parser_struct& parser) {
    return std::make_unique<ProgramStreamLoop>(parser);
}

}  // namespace engine
