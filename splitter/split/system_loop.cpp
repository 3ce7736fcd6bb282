/*
 * Turns the packets of program and system streams into pieces of the chosen streams. next()
 * repeats single steps until one yields a piece or stops the walk; a step takes either one packet
 * or, while a PES packet of length 0 is open, the next part of it. Packs yield no piece but leave
 * their position and SCR for the pieces after them. Handlers consume a packet before they fill a
 * piece, because positions are counted back from the reader.
 */
#include <array>

#include "common/start_code.h"
#include "container/mpeg/system_framer.h"
#include "splitter/split/split_loop.h"

namespace splitter {
namespace {

using common::Bytes;
using container::kPesPrefixSize;
using container::kPrivateStream1;
using container::kPrivateStream2;
using container::PesHeader;
using container::SystemPacket;

/// MPEG-1 system streams, MPEG-2 program streams, and the packets of either without packs.
class SystemLoop final : public SplitLoop {
public:
    explicit SystemLoop(Cursor& cursor)
        : cursor_(cursor),
          reader_(cursor.reader),
          media_(cursor.media),
          is_mpeg2_(media_.system_type == common::SystemType::program_stream) {}

    void select(const stream_struct& stream) override { enter(stream, &stream); }
    void deselect(const stream_struct& stream) override { enter(stream, nullptr); }

    void reset() override {
        packet_position_ = common::kNoPosition;
        scr_ = common::kNoTime;
        unbounded_.reset();
    }

    Step next(Piece& piece) override {
        Outcome outcome = Outcome::nothing;
        while (outcome == Outcome::nothing) outcome = unbounded_ ? continue_unbounded(piece) : take_packet(piece);
        if (outcome == Outcome::ran_out) return reader_.shortfall();
        if (outcome == Outcome::corrupt) return Step::error;
        piece.packet_position = packet_position_;
        // A navigation piece leaves the SCR for the next other piece, and each SCR goes out once.
        if (!piece.navigation) piece.clock = std::exchange(scr_, common::kNoTime);
        return Step::done;
    }

private:
    // After `nothing`, next() takes another step, so a step that returns it must have consumed
    // input or changed the state, or the loop would not end.
    enum class Outcome { nothing, piece, ran_out, corrupt };
    using StreamMap = std::array<const stream_struct*, 256>;

    /// A PES packet of length 0 that is under way.
    struct Unbounded {
        uint8_t stream_id;
        /// Until the first piece has taken it.
        int64_t pts;
        /// For an output that takes none of its bytes: the empty record has gone.
        bool is_recorded = false;
    };

    void enter(const stream_struct& stream, const stream_struct* entry) {
        by_stream_id_[stream.stream_id] = entry;
        // Substream id 0 means none, except for the PCI, which is entered under it.
        if (stream.substream_id == 0 && stream.kind != StreamKind::dvd_pci) return;
        if (stream.stream_id == kPrivateStream1) private_stream_1_[stream.substream_id] = entry;
        if (stream.stream_id == kPrivateStream2) private_stream_2_[stream.substream_id] = entry;
    }

    bool has_substreams() const { return is_mpeg2_ && media_.is_vob; }

    Outcome take_packet(Piece& piece) {
        const bool navigates = media_.is_vob && media_.files.count() > 0;
        const std::optional<SystemPacket> packet =
            navigates ? cursor_.navigator.peek_packet(reader_, media_.files, cursor_.last)
                      : container::peek_system_packet(reader_, cursor_.last);
        if (!packet) return Outcome::ran_out;
        if (packet->pack) return take_pack(*packet);
        // Nothing has been consumed yet, so the same packet is looked at again when more input is
        // there.
        if (packet->bytes.size() < container::packet_size_of(packet->bytes)) return Outcome::ran_out;

        const uint8_t stream_id = packet->stream_id();
        if (container::is_filler_id(stream_id)) return pass_over(*packet);
        if (stream_id == kPrivateStream2 && has_substreams()) return take_navigation(*packet, piece);
        // These packets have no header to parse, so a default one goes with them: in MPEG-2 for
        // ids without the extension, in MPEG-1 for private stream 2 alone.
        if (is_mpeg2_ ? !container::has_pes_header_extension(stream_id) : stream_id == kPrivateStream2)
            return take_payload(*packet, PesHeader{}, piece);

        // Pieces report their pack where there is one: with a pack at 2048 and a packet at 2062
        // the position stays 2048, but in raw PES it becomes 2062.
        if (media_.is_raw_pes || packet_position_ < 0) packet_position_ = packet->position;
        return is_mpeg2_ ? take_mpeg2_packet(*packet, piece) : take_mpeg1_packet(*packet, piece);
    }

    Outcome pass_over(const SystemPacket& packet) {
        packet.consume(reader_);
        return Outcome::nothing;
    }

    /// What looked like a packet is none, so its length is not to be trusted.
    Outcome pass_over_start_code() {
        reader_.consume(common::kStartCodeSize);
        return Outcome::nothing;
    }

    Outcome take_pack(const SystemPacket& packet) {
        // A pack of the other MPEG version changes neither position nor SCR.
        if (packet.pack->is_mpeg2 == is_mpeg2_) {
            packet_position_ = packet.position;
            scr_ = packet.pack->scr;
        }
        return pass_over(packet);
    }

    Outcome take_navigation(const SystemPacket& packet, Piece& piece) {
        packet.consume(reader_);
        const std::optional<container::NavPacket> nav = container::decode_nav_packet(packet.bytes);
        if (!nav) return Outcome::nothing;
        if (nav->kind == container::NavKind::dsi && packet_position_ >= 0)
            cursor_.navigator.note_dsi(container::Dsi(nav->data), packet_position_);
        piece.navigation = nav->kind;
        // The stream may be null here: navigation makes a piece even when nobody has chosen it.
        return fill(piece, private_stream_2_[static_cast<size_t>(nav->kind)], nav->data);
    }

    Outcome take_mpeg1_packet(const SystemPacket& packet, Piece& piece) {
        const container::Mpeg1PacketHeader parsed = container::parse_mpeg1_packet_header(packet.bytes);
        if (parsed.header) return take_payload(packet, *parsed.header, piece);
        // Without a header, only a corrupt packet is skipped as a whole. It is an error just when
        // its stream is chosen, and the call after that goes on behind it.
        if (!parsed.is_corrupt) return pass_over_start_code();
        packet.consume(reader_);
        return by_stream_id_[packet.stream_id()] ? Outcome::corrupt : Outcome::nothing;
    }

    Outcome take_mpeg2_packet(const SystemPacket& packet, Piece& piece) {
        // This comes before the marker test, because only the prefix has been shown and the marker
        // lies behind it.
        if (packet.bytes.size() == kPesPrefixSize && media_.has_zero_length_pes) return begin_unbounded();
        if (!container::has_mpeg2_marker(packet.bytes)) return pass_over_start_code();
        const std::optional<PesHeader> header = container::parse_mpeg2_pes_header(packet.bytes);
        return header ? take_payload(packet, *header, piece) : pass_over(packet);
    }

    Outcome take_payload(const SystemPacket& packet, const PesHeader& header, Piece& piece) {
        packet.consume(reader_);
        const Bytes payload = common::drop(packet.bytes, header.size);
        if (payload.empty()) return Outcome::nothing;
        const bool is_substream = packet.stream_id() == kPrivateStream1 && has_substreams();
        const stream_struct* stream = is_substream ? private_stream_1_[payload[0]] : by_stream_id_[packet.stream_id()];
        if (!stream) return Outcome::nothing;

        // The substream id is no payload, even where the stream's format is unknown.
        const SubHeaderLayout layout = sub_header_of(*stream);
        // A substream loses at least its id byte: AC-3 with a substream id drops 4 bytes, a format
        // without a layout 1. Elsewhere, no layout means that nothing is dropped.
        const Bytes bytes = common::drop(payload, std::max<size_t>(layout.size, is_substream));
        // Past this check the payload is longer than the header, so neither first() nor the
        // subtraction in frame_size() can go out of range: an HDMV LPCM header of 4 bytes in a
        // payload of 964 gives 960.
        if (bytes.empty()) return Outcome::nothing;
        piece.sub_header = payload.first(layout.size);
        piece.frame_size = layout.frame_size(payload.size());
        piece.pts = cursor_.on_time_line(header.pts, packet.position);
        return fill(piece, stream, bytes);
    }

    Outcome begin_unbounded() {
        const size_t size = container::pes_header_size(reader_.peek(container::kPesFixedHeaderSize));
        const Bytes bytes = reader_.peek(size);
        if (bytes.size() < size) return Outcome::ran_out;
        const std::optional<PesHeader> header = container::parse_mpeg2_pes_header(bytes);
        const uint8_t stream_id = container::stream_id_of(bytes);
        if (!header || !by_stream_id_[stream_id]) return pass_over_start_code();
        // The time stamp is mapped while the reader still stands at the packet's start. Once this
        // is set, next() turns to continue_unbounded().
        unbounded_ = {stream_id, cursor_.on_time_line(header->pts, reader_.position())};
        reader_.consume(size);
        return Outcome::nothing;
    }

    Outcome continue_unbounded(Piece& piece) {
        const stream_struct* stream = by_stream_id_[unbounded_->stream_id];
        const bool takes_bytes = !stream || !stream->output.takes_no_unbounded_bytes;
        // For an output that takes no bytes, the first call gives one empty piece with the time
        // stamp and consumes nothing. Later calls walk through the packet without a piece until it
        // ends.
        if (!takes_bytes && !std::exchange(unbounded_->is_recorded, true)) {
            piece.pts = std::exchange(unbounded_->pts, common::kNoTime);
            piece.is_unbounded = true;
            return fill(piece, stream, {});
        }
        // The stream is null when it was deselected midway; the walk then goes on with the default
        // chunk size.
        const size_t max_size = stream ? stream->output.chunk_size : Output{}.chunk_size;
        const auto part = container::next_unbounded_piece(reader_, unbounded_->stream_id, max_size);
        if (!part) return Outcome::ran_out;
        // Taken before the reset below, which destroys it. Later parts of the packet get no time.
        const int64_t pts = std::exchange(unbounded_->pts, common::kNoTime);
        if (part->ends_packet) unbounded_.reset();
        if (part->bytes.empty() || !takes_bytes) return Outcome::nothing;
        piece.pts = pts;
        piece.is_unbounded = true;
        return fill(piece, stream, part->bytes);
    }

    /// Takes bytes that end at the reader's position.
    Outcome fill(Piece& piece, const stream_struct* stream, Bytes bytes) const {
        piece.stream = stream;
        piece.bytes = bytes;
        piece.position = reader_.position() - std::ssize(bytes);
        return Outcome::piece;
    }

    Cursor& cursor_;
    container::Reader& reader_;
    const Media& media_;
    bool is_mpeg2_;

    StreamMap by_stream_id_{};
    StreamMap private_stream_1_{};
    StreamMap private_stream_2_{};

    int64_t packet_position_ = common::kNoPosition;
    /// That of the last pack, until a piece has taken it.
    int64_t scr_ = common::kNoTime;
    std::optional<Unbounded> unbounded_;
};

}  // namespace

common::HostPtr<SplitLoop> make_system_loop(const common::Host& host, Cursor& cursor) {
    return host.make<SystemLoop>(kNoParserMessage, cursor);
}

}  // namespace splitter
