#include <array>

#include "common/compiler.h"
#include "container/mpeg/ts_framer.h"
#include "splitter/split/pes_cutter.h"

namespace splitter {
namespace {

using common::Bytes;
using container::TsPacket;

/// The state of a chosen PID.
struct Track {
    /// Takes up a stream anywhere in a PES packet.
    explicit Track(const stream_struct* chosen) : stream(chosen), pes(/*ends_at_unit_start=*/true) { pes.run_on(); }

    /// Whether a packet follows the last one; after a gap, the next PES packet is awaited. A packet may also be sent
    /// twice, with its PCR stamped again (ISO/IEC 13818-1 2.4.3.3): a unit start begins a PES packet whatever its
    /// counter, so its copy is known by the payload.
    bool accept(const TsPacket& packet) {
        const int counter = packet.continuity_counter();
        if (!packet.payload_unit_start_indicator()) {
            if (pes.is_waiting() || counter == last_counter) return false;
            if (last_counter >= 0 && counter != ((last_counter + 1) & 15)) {
                pes.abandon();
                return false;
            }
            follow(counter);
            return true;
        }
        const Bytes payload = packet.payload();
        if (counter == last_counter && follows_unit_start && std::ranges::equal(payload, unit_start())) return false;
        last_counter = counter;
        follows_unit_start = true;
        unit_start_size = payload.size();
        common::copy_bytes(payload, unit_start_payload.data());
        return true;
    }

    /// Takes a packet that is no unit start.
    void follow(int counter) {
        last_counter = counter;
        follows_unit_start = false;
    }

    Bytes unit_start() const { return {unit_start_payload.data(), unit_start_size}; }

    /// Null once it is deselected.
    const stream_struct* stream;
    int last_counter = -1;
    /// Whether the last packet taken began a unit, whose payload is kept.
    bool follows_unit_start = false;
    size_t unit_start_size = 0;
    std::array<uint8_t, container::kTsMaxPayloadSize> unit_start_payload{};
    PesCutter pes;
};

class TransportLoop final : public SplitLoop {
public:
    TransportLoop(const common::Host& host, Cursor& cursor)
        : cursor_(cursor),
          reader_(cursor.reader),
          packet_size_(cursor.media.ts_packet_size),
          framer_(packet_size_),
          tracks_({host, kNoParserMessage}) {
        if (cursor.media.ts_first_sync) framer_.assume_sync_at(*cursor.media.ts_first_sync);
    }

    void select(const stream_struct& stream) override {
        if (stream.pid == 0) return;
        if (Track* track = track_of(stream.pid)) {
            track->stream = &stream;
            return;
        }
        uint16_t& number = track_numbers_[stream.pid];
        if (number == 0) {
            tracks_.emplace_back(nullptr);
            number = static_cast<uint16_t>(tracks_.size());
        }
        tracks_[number - 1] = Track(&stream);
    }

    void deselect(const stream_struct& stream) override {
        if (Track* track = track_of(stream.pid)) track->stream = nullptr;
    }

    void reset() override {
        framer_.reset();
        rest_.clear();
        for (Track& track : tracks_) {
            track = Track(track.stream);
            // Samples cannot be told apart without the header before them.
            if (track.stream && common::is_one_of(track.stream->kind, StreamKind::aes3_pcm, StreamKind::hdmv_lpcm))
                track.pes.abandon();
        }
    }

    Step next(Piece& piece) override { return continue_payload(piece) ? Step::done : find_piece(piece); }

private:
    /// The short way for most packets of a file: those that are all payload, and go on where the last one ended.
    bool continue_payload(Piece& piece) {
        Track* track = track_of(pid_);
        if (!track || !track->pes.is_in_payload_for(container::kTsMaxPayloadSize) || !rest_.empty() ||
            reader_.more_may_follow())
            return false;
        const int counter = (track->last_counter + 1) & 15;
        const std::optional<TsPacket> packet = framer_.next_if(reader_, cursor_.last, [&](const TsPacket& next) {
            return next.pid() == pid_ && !next.payload_unit_start_indicator() &&
                   next.payload_offset() == container::kTsHeaderSize && next.continuity_counter() == counter;
        });
        if (!packet) return false;
        track->follow(counter);
        Bytes payload = packet->bytes().subspan(container::kTsHeaderSize);
        piece.packet_position = framer_.position();
        return track->pes.cut(cursor_, *track->stream, payload, piece);
    }

    KV_NOINLINE Step find_piece(Piece& piece) {
        for (;;) {
            if (!rest_.empty()) {
                const Bytes bytes = rest_.take(reader_);
                if (bytes.empty()) return reader_.shortfall();
                if (Track* track = track_of(pid_); track && cut(*track, bytes, false, piece)) return Step::done;
            } else {
                // The last packet of pushed input waits for the byte after it.
                if (reader_.more_may_follow() && reader_.peek(packet_size_ + 1).size() <= packet_size_)
                    return Step::end_of_data;
                const std::optional<TsPacket> packet = framer_.next(reader_, cursor_.last);
                if (!packet) return reader_.shortfall();
                if (take_packet(*packet, piece)) return Step::done;
            }
        }
    }

    Track* track_of(uint16_t pid) {
        const size_t number = track_numbers_[pid];
        return number != 0 && tracks_[number - 1].stream ? &tracks_[number - 1] : nullptr;
    }

    bool take_packet(const TsPacket& packet, Piece& piece) {
        pid_ = packet.pid();
        Track* track = track_of(pid_);
        if (!track || !track->accept(packet)) return false;
        const Bytes payload = packet.payload();
        if (payload.empty() || !cut(*track, payload, packet.payload_unit_start_indicator(), piece)) return false;
        piece.clock = packet.pcr();
        return true;
    }

    /// Bytes that begin no PES packet are passed on as they are, and so are the sections of a PID that has those. A
    /// packet's length may end before the transport packet does, and a PES header is told from payload only when all
    /// of it is there (ISO/IEC 13818-1 2.4.3.6).
    bool cut(Track& track, Bytes bytes, bool is_unit_start, Piece& piece) {
        PesCutter& pes = track.pes;
        if (is_unit_start)
            may_begin_pes(bytes) ? pes.begin() : pes.run_on();
        else if (pes.is_past_length())
            pes.follow_length(bytes);
        if (pes.is_waiting() || pes.is_past_length()) return false;
        const bool has_piece = pes.cut(cursor_, *track.stream, bytes, piece);
        rest_.put_back(reader_, bytes);
        piece.packet_position = framer_.position();
        return has_piece;
    }

    Cursor& cursor_;
    container::Reader& reader_;
    size_t packet_size_;
    container::TsFramer framer_;

    common::HostVector<Track> tracks_;
    /// By PID, counted from 1; 0 for a PID that has never been chosen.
    std::array<uint16_t, container::kPidCount> track_numbers_{};

    /// That of the last packet.
    uint16_t pid_ = 0;
    PacketRest rest_;
};

}  // namespace

common::HostPtr<SplitLoop> make_transport_loop(const common::Host& host, Cursor& cursor) {
    return host.make<TransportLoop>(kNoParserMessage, host, cursor);
}

}  // namespace splitter
