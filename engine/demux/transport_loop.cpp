#include "common/start_code.h"
#include "container/mpeg/section.h"
#include "container/mpeg/ts_framer.h"
#include "engine/demux/parser.h"
#include "engine/demux/pcr_tracker.h"
#include "engine/demux/routing.h"

namespace engine {
namespace {

using namespace container;
using common::Bytes;

/// Follows the continuity counter. False for a packet that repeats the one before: a duplicate has the same payload,
/// though its PCR may have been stamped again (ISO/IEC 13818-1 2.4.3.3).
bool check_continuity(input_stream_struct& input, const TsPacket& packet, Bytes last_packet) {
    TransportState& state = input.transport;
    const int counter = packet.continuity_counter();
    const int last = std::exchange(state.continuity_counter, counter);
    if (counter == ((last + 1) & 15) || last == TransportState::kNoCounter) return true;
    // The counter stands still in a packet without payload.
    if (counter == last &&
        (packet.payload().empty() || std::ranges::equal(packet.payload(), TsPacket(last_packet).payload())))
        return false;
    state.has_gap = true;
    state.header_position = kNoPosition;
    // The packets lost may have held the end of the PES and the next one's start. Sound takes up at its next frame
    // among what follows, so that is its payload up to the next unit start. A picture would take in the tail of the
    // next one, so its length holds.
    if (input.stream.is_video())
        state.drops_after_length = true;
    else
        state.follow_unit_start();
    return true;
}

/// Whether a payload begins with 00 00 01, as far as it goes.
bool may_begin_pes(Bytes payload) {
    constexpr std::array<uint8_t, common::kStartCodePrefixSize> kPrefix{0, 0, 1};
    const Bytes first = common::take(payload, kPrefix.size());
    return std::equal(first.begin(), first.end(), kPrefix.begin());
}

/// Whether the bytes begin a packet that belongs to no stream, such as padding.
bool begins_filler(Bytes payload) {
    return payload.size() >= common::kStartCodeSize && common::has_start_code_prefix(payload) &&
           is_filler_id(stream_id_of(payload));
}

/// How much of `sections` goes with the first of them.
size_t first_section_size(Bytes sections) {
    // Hosts are used to a little of the stuffing after a packet's last section.
    constexpr size_t kStuffingKept = 5;
    const size_t size = section_size(sections);
    if (size < sections.size() && sections[size] != kSectionStuffing) return size;
    return std::min(size + kStuffingKept, sections.size());
}

class TransportLoop final : public SplitLoop {
public:
    explicit TransportLoop(parser_struct& parser)
        : SplitLoop(parser), framer_(parser.media.ts_packet_size), clocks_(parser.host, parser.media) {}

    Step step() override {
        while (const std::optional<TsPacket> packet = framer_.next(parser_.reader, parser_.stop_position)) {
            if (track_and_report(*packet)) return Step::done;
            input_stream_struct* input = parser_.streams.find_input_stream_by_pid(packet->pid());
            if (input && packet->is_sound() && take_run(*input, *packet)) return Step::done;
        }
        return parser_.reader.shortfall();
    }

    void reset() override {
        framer_.reset();
        clocks_.reset();
    }

private:
    /// True when a callback ends the step.
    bool track_and_report(const TsPacket& packet) {
        const PsiCallbacks& callbacks = parser_.psi_callbacks;
        const uint16_t pid = packet.pid();
        if (!callbacks.empty() && packet.bytes().size() == kTsPacketSize &&
            report(callbacks.find_full_psi_callback(pid), packet))
            return true;
        if (!packet.is_sound()) return false;
        clocks_.track_pcr(pid, packet.pcr(), framer_.position());
        return !callbacks.empty() && !packet.payload().empty() &&
               report(callbacks.find_partial_psi_callback(pid), packet);
    }

    /// Takes a stream's packet and those of it that follow directly, and only then has them parsed, which costs far
    /// less than doing so for each. False when there was nothing to hand on.
    bool take_run(input_stream_struct& input, TsPacket packet) {
        constexpr size_t kMaxRun = 64;
        const size_t max_run = input.manager.IsParsing() && parser_.psi_callbacks.empty() ? kMaxRun : 1;
        const auto is_of_run = [pid = packet.pid()](const TsPacket& next) {
            return next.pid() == pid && next.is_sound();
        };
        Bytes last_packet = input.transport.last_packet;
        bool has_payload = false;
        for (size_t count = 1;; ++count) {
            has_payload |= parse_ts_packet(input, packet, std::exchange(last_packet, packet.bytes()));
            // Here a unit is likely to be complete, and it is not kept waiting.
            if (packet.payload_unit_start_indicator() || count == max_run) break;
            const std::optional<TsPacket> next = framer_.next_if(parser_.reader, parser_.stop_position, is_of_run);
            if (!next) break;
            packet = *next;
            clocks_.track_pcr(packet.pid(), packet.pcr(), framer_.position());
        }
        common::copy_bytes(last_packet, input.transport.last_packet.data());
        if (has_payload) parse_stored(input);
        return has_payload;
    }

    bool parse_ts_packet(input_stream_struct& input, const TsPacket& packet, Bytes last_packet) {
        TransportState& state = input.transport;
        if (state.waits_for_unit_start && !packet.payload_unit_start_indicator()) return false;
        state.waits_for_unit_start = false;
        const Bytes payload = packet.payload();
        if (!check_continuity(input, packet, last_packet) || payload.empty()) return false;

        payload_end_ = framer_.position() + std::ssize(packet.bytes());
        take_payload(input, packet.transport_scrambling_control() == 0 ? payload : decrypted(input.stream, payload),
                     packet.payload_unit_start_indicator());
        return true;
    }

    /// True when that ends the step: after a failure, and on a parser that only reports.
    bool report(const PsiCallbacks::Settings* callback, const TsPacket& packet) {
        if (!callback) return false;
        if (!report_ts_packet(*callback, packet, clocks_.clock())) parser_.fail();
        return parser_.failed() || parser_.streams.empty();
    }

    /// Works on a copy, since the input may be read again, or be the host's.
    Bytes decrypted(const stream_struct& stream, Bytes payload) {
        const ts_decryptor_struct* decryptor = stream.decryptor;
        if (!decryptor || !decryptor->decrypt) return payload;
        common::copy_bytes(payload, clear_payload_.data());
        decryptor->decrypt(decryptor->context, clear_payload_.data(), static_cast<uint32_t>(payload.size()));
        return {clear_payload_.data(), payload.size()};
    }

    void take_payload(input_stream_struct& input, Bytes payload, bool is_unit_start) {
        TransportState& state = input.transport;
        if (is_unit_start) {
            state.header_position = kNoPosition;
            state.follow_unit_start();
            if (input.stream.section_stream) return send_sections(input, payload);
            if (may_begin_pes(payload)) return begin_pes(input, payload);
        }
        if (state.header_position >= 0) return continue_pes_header(input, payload);
        if (payload.size() > state.payload_left) return end_payload(input, payload);
        state.payload_left -= payload.size();
        store_piece(input, next_piece(state, payload), payload);
    }

    /// A PES packet's length may end before the next unit start of its PID, because muxers write the low 16 bits of a
    /// length that does not fit, or one a little too small. A length that ended with a transport packet holds while
    /// stuffing follows, up to the next unit start or all of a PES header: any other bytes are more of its payload.
    KV_NOINLINE void end_payload(input_stream_struct& input, Bytes payload) {
        TransportState& state = input.transport;
        if (state.payload_left == 0) {
            if (begins_with_pes_header(payload)) return begin_pes(input, payload);
            if (state.drops_after_length || is_stuffing(payload)) return;
            state.follow_unit_start();
            return store_piece(input, next_piece(state, payload), payload);
        }
        const Bytes last = common::take(payload, state.payload_left);
        store_piece(input, next_piece(state, payload), last);
        follow_length(input, payload.subspan(last.size()));
    }

    /// Bytes behind a length in its own transport packet mark one that overflowed or is too small: they and what
    /// follows are payload up to the next unit start, unless all of a PES header begins there.
    KV_NOINLINE void follow_length(input_stream_struct& input, Bytes rest) {
        input.transport.follow_unit_start();
        if (begins_with_pes_header(rest)) return begin_pes(input, rest);
        store_piece(input, next_piece(input.transport, rest), rest);
    }

    /// Describes a piece that begins where `rest`, the end of the packet's payload, does.
    es_data_info_struct next_piece(TransportState& state, Bytes rest) const {
        return {.pcr = clocks_.clock(),
                .file_pos = payload_end_ - std::ssize(rest),
                .packet_file_pos = framer_.position(),
                .marker = std::exchange(state.has_gap, false)};
    }

    KV_NOINLINE void send_sections(input_stream_struct& input, Bytes payload) {
        const size_t pointer_field = payload[0];
        Bytes rest = payload.subspan(1);
        for (size_t size = std::min(pointer_field, rest.size()); !parser_.failed(); size = first_section_size(rest)) {
            if (size > 0) send_downstream(input, next_piece(input.transport, rest), rest.first(size));
            rest = rest.subspan(size);
            if (rest.empty() || rest[0] == kSectionStuffing) break;
        }
    }

    KV_NOINLINE void begin_pes(input_stream_struct& input, Bytes payload) {
        // Padding is a packet whose length has run out at once: nothing of it, nor after it, is payload.
        if (begins_filler(payload)) {
            input.transport.payload_left = 0;
            input.transport.drops_after_length = true;
            return;
        }
        // A live feed may have been joined anywhere: its first picture is looked for from a packet's start.
        if (parser_.media.is_pushed && input.stream.is_video() && !input.unparsed && !input.manager.HasConsumer())
            input.drop_buffered();
        if (input.pes_output) return store_pes_start(input, next_piece(input.transport, payload), payload);
        input.transport.header.clear();
        input.transport.header_position = framer_.position();
        continue_pes_header(input, payload);
    }

    /// Once the PES header and the private header are whole and data follows them, sends that as the first piece.
    KV_NOINLINE void continue_pes_header(input_stream_struct& input, Bytes payload) {
        TransportState& state = input.transport;
        const size_t private_size = private_header_size(input.stream);
        const auto both_sizes = [&](Bytes bytes) { return pes_header_size(bytes) + private_size; };
        if (!state.header.gather(payload, both_sizes) || payload.empty()) return;

        const int64_t position = std::exchange(state.header_position, kNoPosition);
        const Bytes headers = state.header.bytes();
        const std::optional<PesHeader> header = parse_mpeg2_pes_header(headers);
        if (!header || !common::has_start_code_prefix(headers) || stream_id_of(headers) < kPackHeaderId) return;
        const std::optional<size_t> payload_size = bounded_payload_size(*header, headers, payload);
        state.payload_left = payload_size ? *payload_size - private_size : TransportState::kUnbounded;
        // A packet of headers alone, and another behind it.
        if (state.payload_left == 0) return begin_pes(input, payload);

        es_data_info_struct piece = next_piece(state, payload);
        piece.pts = parser_.on_time_line(header->pts, position);
        piece.packet_file_pos = position;
        begin_payload(input.stream, piece, headers.last(private_size), payload_size.value_or(0));
        const Bytes first = common::take(payload, state.payload_left);
        state.payload_left -= first.size();
        store_piece(input, piece, first);
        if (first.size() < payload.size()) follow_length(input, payload.subspan(first.size()));
    }

    TsFramer framer_;
    PcrTracker clocks_;
    /// The position after the packet whose payload is being handed on.
    int64_t payload_end_ = 0;
    std::array<uint8_t, kTsMaxPayloadSize> clear_payload_{};
};

}  // namespace

std::unique_ptr<SplitLoop> split_transport_stream(parser_struct& parser) {
    return std::make_unique<TransportLoop>(parser);
}

}  // namespace engine
