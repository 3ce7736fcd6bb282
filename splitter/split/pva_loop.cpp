/*
 * Walks PVA packets and hands out the payload of the chosen streams as pieces. Audio goes through
 * a PesCutter, because its PES packets may run on over several PVA packets or end inside one;
 * other packets give their payload directly. What a cut leaves over goes back to the reader, and
 * next() works through it before it parses another header. The position to report is kept between
 * calls, so a packet that sets none repeats the one before.
 */
#include <array>

#include "common/start_code.h"
#include "container/mpeg/pva.h"
#include "splitter/split/pes_cutter.h"

namespace splitter {
namespace {

using common::Bytes;
using container::kPvaAudioId;
using container::PvaPacket;

/// The bytes from the first start code of MPEG audio on.
Bytes from_audio_pes(Bytes bytes) {
    for (;; bytes = bytes.subspan(common::kStartCodePrefixSize)) {
        bytes = bytes.subspan(common::find_start_code_prefix(bytes));
        // A prefix whose id byte is not among these bytes ends the search too.
        if (bytes.size() < common::kStartCodeSize) return {};
        if (container::is_audio_id(container::stream_id_of(bytes))) return bytes;
    }
}

class PvaLoop final : public SplitLoop {
public:
    explicit PvaLoop(Cursor& cursor) : cursor_(cursor), reader_(cursor.reader) {}

    void select(const stream_struct& stream) override { enter(stream.pid, &stream); }
    void deselect(const stream_struct& stream) override { enter(stream.pid, nullptr); }

    void reset() override {
        // A counter of 0 never makes a repeat, so the first packet after a move gets through. The
        // chosen streams stay.
        for (Track& track : tracks_) track.last_counter = 0;
        packet_position_ = common::kNoPosition;
        audio_.abandon();
        rest_.clear();
    }

    Step next(Piece& piece) override {
        for (bool has_piece = false; !has_piece;) {
            if (!rest_.empty()) {
                const Bytes bytes = rest_.take(reader_);
                // The rest keeps its size when the reader falls short, so the next call asks for
                // the same bytes again.
                if (bytes.empty()) return reader_.shortfall();
                has_piece = cut_audio(bytes, piece);
            } else {
                const std::optional<PvaPacket> packet = container::parse_pva_header(reader_, cursor_.last);
                if (!packet) return reader_.shortfall();
                has_piece = take_packet(*packet, piece);
            }
        }
        piece.packet_position = packet_position_;
        return Step::done;
    }

private:
    struct Track {
        const stream_struct* stream = nullptr;
        int8_t last_counter = 0;
    };

    void enter(uint16_t id, const stream_struct* entry) {
        if (id == 0 || id >= tracks_.size()) return;
        tracks_[id].stream = entry;
        if (!entry && id == kPvaAudioId) audio_.abandon();
    }

    bool take_packet(const PvaPacket& packet, Piece& piece) {
        Track& track = tracks_[packet.stream_id];
        if (!track.stream) return false;
        const auto counter = static_cast<int8_t>(packet.counter);
        // The counter is stored even for a repeat. Of two packets in a row with counter 5 the
        // second is dropped, while two with 0 both pass.
        if (const bool is_repeated = std::exchange(track.last_counter, counter) == counter && counter > 0; is_repeated)
            return false;
        if (packet.has_start_flag()) packet_position_ = packet.position;
        return packet.stream_id == kPvaAudioId ? take_audio(packet, piece) : take_plain(packet, track, piece);
    }

    bool take_plain(const PvaPacket& packet, const Track& track, Piece& piece) {
        common::ByteCursor payload(packet.payload);
        // Only such a packet has a time stamp of four bytes before its payload. Reading it moves
        // the cursor, so rest() below starts after it.
        const bool has_pts = packet.stream_id == container::kPvaVideoId && packet.has_start_flag();
        const int64_t pts = has_pts ? payload.u32() * common::kTicksPerTimestamp : common::kNoTime;
        if (payload.left() == 0) return false;
        piece.stream = track.stream;
        piece.bytes = payload.rest();
        piece.position = reader_.position() - std::ssize(piece.bytes);
        piece.pts = cursor_.on_time_line(pts, packet.position);
        return true;
    }

    bool take_audio(const PvaPacket& packet, Piece& piece) {
        constexpr uint8_t kPositionFlags = 0x03;
        if (packet.has_start_flag()) audio_.abandon();
        if ((packet.flags & kPositionFlags) != 0) packet_position_ = packet.position;
        return cut_audio(packet.payload, piece);
    }

    bool cut_audio(Bytes bytes, Piece& piece) {
        const stream_struct* stream = tracks_[kPvaAudioId].stream;
        if (audio_.is_waiting()) bytes = from_audio_pes(bytes);
        if (!stream || bytes.empty()) return false;
        if (audio_.is_waiting()) audio_.begin();
        // With no flagged packet since the reset, the first audio byte gives the position.
        if (packet_position_ < 0) packet_position_ = reader_.position() - std::ssize(bytes);
        const bool has_piece = audio_.cut(cursor_, *stream, bytes, piece);
        // This seeks back, so it has to follow the cut, which works out positions from where the
        // reader stands. With 300 bytes that end at 5000 and 100 left over, the reader goes to
        // 4900.
        rest_.put_back(reader_, bytes);
        return has_piece;
    }

    Cursor& cursor_;
    container::Reader& reader_;
    /// By the stream id of PVA.
    std::array<Track, 256> tracks_;
    int64_t packet_position_ = common::kNoPosition;
    PesCutter audio_;
    PacketRest rest_;
};

}  // namespace

common::HostPtr<SplitLoop> make_pva_loop(const common::Host& host, Cursor& cursor) {
    return host.make<PvaLoop>(kNoParserMessage, cursor);
}

}  // namespace splitter
