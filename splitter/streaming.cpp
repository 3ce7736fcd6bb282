/*
 * Splits a container whose bytes arrive in announcements. Each announcement is queued, and a state
 * then moves forward from detect through confirm to run; it stays put while too few bytes are
 * pending, and one call may pass through all three. The first two states only peek at the input to
 * fill in the media description, from which the parser is then made. Streams may be added before
 * or after that moment. A flush drops the bytes but keeps the state, and the closing call settles
 * what confirmation left open.
 */
#include "splitter/streaming.h"

#include <utility>

#include "common/mpeg_audio_header.h"
#include "common/start_code.h"
#include "container/discovery/audio_probes.h"
#include "container/mpeg/pes.h"
#include "container/mpeg/pva.h"
#include "container/mpeg/ts_packet.h"

namespace splitter {
namespace {

using common::Bytes;
using common::SystemType;
using container::kTsPacketSize;
using container::kTsSyncByte;

// recognise() indexes into the head without checking its size, so this has to reach past the PES
// prefix to the flag byte behind it.
constexpr size_t kDetectionSize = 8;
/// Enough for two packet headers of any size.
constexpr size_t kConfirmationSize = 224;
// Transport packets of 192 bytes have four bytes of time code before each sync byte.
constexpr size_t kTimecodeSize = 4;
/// A 12-bit sync word begins MPEG audio, whose header then has no reserved value, or ADTS. The bytes 0xFF that stuff
/// transport packets are neither.
bool begins_audio_frame(uint32_t word) {
    constexpr uint32_t kAudioSync = 0xFFF;
    return word >> 20 == kAudioSync && (common::MpegAudioHeader{word}.is_legal() || container::may_begin_adts(word));
}

// The word is the first four bytes in big-endian order, so 0x1B3 is 00 00 01 B3 and 1 is a start
// code of four bytes. The AC-3 sync has only two bytes and is compared with the upper half; 0x770B
// is the same sync in a stream whose byte pairs are swapped.
bool begins_elementary_stream(uint32_t word) {
    constexpr uint32_t kSequenceHeader = 0x1B3, kNalStartCode = 1;
    constexpr uint32_t kAc3Sync = 0x0B77, kSwappedAc3Sync = 0x770B;
    return common::is_one_of(word, kSequenceHeader, kNalStartCode) || begins_audio_frame(word) ||
           common::is_one_of(word >> 16, kAc3Sync, kSwappedAc3Sync);
}

SystemType system_of(bool is_mpeg2) {
    return is_mpeg2 ? SystemType::program_stream : SystemType::mpeg1_system;
}

// The order of the tests matters: the start of a video sequence also has a start code prefix, so
// elementary streams are tried before the stream ids. The head must hold kDetectionSize bytes. On
// false, `media` is left as it was.
bool recognise(Bytes head, Media& media) {
    constexpr uint8_t kMpeg2PackBit = 0x40, kMpeg2PesBit = 0x80;
    const uint8_t stream_id = common::has_start_code_prefix(head) ? container::stream_id_of(head) : 0;
    if (begins_elementary_stream(common::read_be32(head.data()))) {
        media.system_type = SystemType::elementary;
    } else if (stream_id == container::kPackHeaderId) {
        // The byte after the start code begins with the bits 01 in MPEG-2 and 0010 in MPEG-1: 0x44
        // gives a program stream, 0x21 an MPEG-1 system stream.
        media.system_type = system_of((head[common::kStartCodeSize] & kMpeg2PackBit) != 0);
    } else if (container::is_audio_id(stream_id) || container::is_video_id(stream_id)) {
        media.system_type = system_of((head[container::kPesPrefixSize] & kMpeg2PesBit) != 0);
        media.is_raw_pes = true;
        // The packet size includes the prefix, so a size equal to the prefix means a length field
        // of 0.
        media.has_zero_length_pes = container::packet_size_of(head) == container::kPesPrefixSize;
    } else if (container::has_pva_sync(head)) {
        media.system_type = SystemType::pva;
    } else if (head[0] == kTsSyncByte || head[kTimecodeSize] == kTsSyncByte) {
        // One byte of 0x47 is weak evidence. This test therefore comes last, and the packet size
        // is still confirmed before a parser is made.
        media.system_type = SystemType::transport_stream;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// A given type skips detection only; a transport stream still has its packet size confirmed.
Streaming::Streaming(const common::Host& host, bufstream& input, std::optional<SystemType> type)
    : host_(host), input_(host, input), state_(type ? State::confirm : State::detect), media_(host) {
    if (type) media_.system_type = *type;
    media_.ts_packet_size = kTsPacketSize;
}

bool Streaming::sm_announce(const void* record) {
    input_.announce(record);
    if (state_ == State::detect) {
        // Too few bytes are no failure: the state stays, and the next announcement tries again
        // with more.
        if (input_.pending() < kDetectionSize) return true;
        if (!sm_detect_system_type()) return false;
    }
    if (state_ == State::confirm) {
        if (media_.system_type == SystemType::transport_stream) {
            if (input_.pending() < kConfirmationSize) return true;
            const Verdict verdict = confirm_packet_size();
            // An undecided search waits for more bytes and reports success; only a search that
            // rules out every size fails the call.
            if (verdict != Verdict::found) return verdict == Verdict::undecided;
        }
        start_parser();
    }
    return input_.process(parser_->reader(), bytes_per_step(), [this] { return parser_->split(); });
}

bool Streaming::sm_add_stream(const mpgdmux_sm_stream_settings& settings) {
    if (stream_count_ == kMaxStreams) return host_.refuse("Maximum number of streams have already been added");
    stream_struct& stream = streams_[stream_count_];
    // Assigning the whole struct clears whatever an earlier use left in the slot.
    stream = {.pid = static_cast<uint16_t>(settings.pid), .stream_id = static_cast<uint8_t>(settings.stream_id)};
    if (common::is_one_of(stream.stream_id, container::kPrivateStream1, container::kPrivateStream2) &&
        settings.substream_id > 0) {
        stream.substream_id = static_cast<uint8_t>(settings.substream_id);
        media_.is_vob = true;
    }
    stream.output = output_to(*settings.output);
    // There is no call in which the host could pull.
    stream.output.is_pulled = false;
    // A stream added before there is a parser is only stored, and start_parser() selects it later.
    if (parser_) parser_->loop().select(stream);
    ++stream_count_;
    return true;
}

// The state and the media description stay, so a running parser goes on with the same container.
// The search for a packet size starts afresh, as its findings belong to the dropped bytes.
void Streaming::sm_flush() {
    if (parser_) parser_->reset();
    input_.discard();
    packet_sizes_ = {};
}

// While the container is still undetected there is no parser, and the pending bytes are not
// delivered.
void Streaming::sm_done() {
    if (state_ == State::confirm) {
        if (media_.system_type == SystemType::transport_stream) settle_packet_size();
        start_parser();
    }
    if (parser_) input_.drain(parser_->reader(), [this] { return parser_->split(); });
}

/// Bytes that begin no container may lie inside a transport packet, where a live input was joined. Its packets are
/// then looked for as a file's detection looks for them.
bool Streaming::sm_detect_system_type() {
    const std::optional<Bytes> head = input_.peek(kDetectionSize);
    if (!head || head->size() < kDetectionSize) return false;
    if (!recognise(*head, media_)) {
        // Here undecided counts as failure too, unlike in sm_announce().
        if (confirm_packet_size() != Verdict::found) return false;
        media_.system_type = SystemType::transport_stream;
    }
    state_ = State::confirm;
    return true;
}

Streaming::Verdict Streaming::confirm_packet_size() {
    const std::optional<Bytes> head = input_.peek(container::TsPacketSizeSearch::kDecisiveSize);
    if (!head) return Verdict::none;
    const Verdict verdict = packet_sizes_.look(*head);
    if (verdict == Verdict::found) take_packet_size();
    return verdict;
}

/// Bytes too few to confirm a packet size are taken at the first size that they fit.
void Streaming::settle_packet_size() {
    const std::optional<Bytes> head = input_.peek(container::TsPacketSizeSearch::kDecisiveSize);
    // If no size fits, the 188 bytes set by the constructor stand.
    if (head && packet_sizes_.settle(*head)) take_packet_size();
}

void Streaming::take_packet_size() {
    media_.ts_packet_size = packet_sizes_.packet_size();
    media_.ts_first_sync = packet_sizes_.first_sync();
}

// The media description has to be complete by now. The streams are selected before the parser is
// put in place, so that its first split already knows them.
void Streaming::start_parser() {
    auto parser =
        host_.make<parser_struct>(kNoParserMessage, host_, media_, container::Reader(host_), mpgdmux_parser_settings{});
    for (size_t number = 0; number < stream_count_; ++number) parser->loop().select(streams_[number]);
    parser_ = std::move(parser);
    state_ = State::run;
}

/// Fewer pending bytes than this are left for the next announcement.
size_t Streaming::bytes_per_step() const {
    constexpr size_t kElementary = 32, kRawPes = 260, kPva = 268, kPacks = 345;
    switch (media_.system_type) {
        case SystemType::elementary: return kElementary;
        // One whole packet, with the size that confirmation or settling has stored.
        case SystemType::transport_stream: return media_.ts_packet_size;
        case SystemType::pva: return kPva;
        default: return media_.is_raw_pes ? kRawPes : kPacks;
    }
}

}  // namespace splitter
