#include "splitter/streaming.h"

#include <utility>

#include "common/start_code.h"
#include "container/mpeg/pes.h"
#include "container/mpeg/pva.h"
#include "container/mpeg/ts_packet.h"

namespace splitter {
namespace {

using common::Bytes;
using common::SystemType;
using container::kTsPacketSize;
using container::kTsSyncByte;

constexpr size_t kDetectionSize = 8;
/// Enough for two packet headers of any size.
constexpr size_t kConfirmationSize = 224;
constexpr size_t kTimecodeSize = 4;
constexpr size_t kParitySize = 16;

bool begins_elementary_stream(uint32_t word) {
    constexpr uint32_t kSequenceHeader = 0x1B3, kNalStartCode = 1, kAudioSync = 0xFFF;
    constexpr uint32_t kAc3Sync = 0x0B77, kSwappedAc3Sync = 0x770B;
    return common::is_one_of(word, kSequenceHeader, kNalStartCode) || word >> 20 == kAudioSync ||
           common::is_one_of(word >> 16, kAc3Sync, kSwappedAc3Sync);
}

SystemType system_of(bool is_mpeg2) {
    return is_mpeg2 ? SystemType::program_stream : SystemType::mpeg1_system;
}

bool recognise(Bytes head, Media& media) {
    constexpr uint8_t kMpeg2PackBit = 0x40, kMpeg2PesBit = 0x80;
    const uint8_t stream_id = common::has_start_code_prefix(head) ? container::stream_id_of(head) : 0;
    if (begins_elementary_stream(common::read_be32(head.data()))) {
        media.system_type = SystemType::elementary;
    } else if (stream_id == container::kPackHeaderId) {
        media.system_type = system_of((head[common::kStartCodeSize] & kMpeg2PackBit) != 0);
    } else if (container::is_audio_id(stream_id) || container::is_video_id(stream_id)) {
        media.system_type = system_of((head[container::kPesPrefixSize] & kMpeg2PesBit) != 0);
        media.is_raw_pes = true;
        media.has_zero_length_pes = container::packet_size_of(head) == container::kPesPrefixSize;
    } else if (container::has_pva_sync(head)) {
        media.system_type = SystemType::pva;
    } else if (head[0] == kTsSyncByte || head[kTimecodeSize] == kTsSyncByte) {
        media.system_type = SystemType::transport_stream;
    } else {
        return false;
    }
    return true;
}

}  // namespace

Streaming::Streaming(const common::Host& host, bufstream& input, std::optional<SystemType> type)
    : host_(host), input_(host, input), state_(type ? State::confirm : State::detect), media_(host) {
    if (type) media_.system_type = *type;
    media_.ts_packet_size = kTsPacketSize;
}

bool Streaming::sm_announce(const void* record) {
    input_.announce(record);
    if (state_ == State::detect) {
        if (input_.pending() < kDetectionSize) return true;
        if (!sm_detect_system_type()) return false;
    }
    if (state_ == State::confirm) {
        if (media_.system_type == SystemType::transport_stream) {
            if (input_.pending() < kConfirmationSize) return true;
            if (!confirm_packet_size()) return false;
        }
        start_parser();
    }
    return input_.process(parser_->reader(), bytes_per_step(), [this] { return parser_->split(); });
}

bool Streaming::sm_add_stream(const mpgdmux_sm_stream_settings& settings) {
    if (stream_count_ == kMaxStreams) return host_.refuse("Maximum number of streams have already been added");
    stream_struct& stream = streams_[stream_count_];
    stream = {.pid = static_cast<uint16_t>(settings.pid), .stream_id = static_cast<uint8_t>(settings.stream_id)};
    if (common::is_one_of(stream.stream_id, container::kPrivateStream1, container::kPrivateStream2) &&
        settings.substream_id > 0) {
        stream.substream_id = static_cast<uint8_t>(settings.substream_id);
        media_.is_vob = true;
    }
    stream.output = output_to(*settings.output);
    // There is no call in which the host could pull.
    stream.output.is_pulled = false;
    if (parser_) parser_->loop().select(stream);
    ++stream_count_;
    return true;
}

void Streaming::sm_flush() {
    if (parser_) parser_->reset();
    input_.discard();
}

void Streaming::sm_done() {
    if (state_ == State::confirm) start_parser();
    if (parser_) input_.drain(parser_->reader(), [this] { return parser_->split(); });
}

bool Streaming::sm_detect_system_type() {
    const std::optional<Bytes> head = input_.peek(kDetectionSize);
    if (!head || head->size() < kDetectionSize || !recognise(*head, media_)) return false;
    state_ = State::confirm;
    return true;
}

bool Streaming::confirm_packet_size() {
    const std::optional<Bytes> head = input_.peek(kConfirmationSize);
    if (!head || head->size() < kConfirmationSize) return false;
    // A time code comes before the sync byte, and Reed-Solomon parity after the 188 bytes.
    constexpr std::pair<size_t, size_t> kLayouts[] = {
        {kTsPacketSize, 0}, {kTimecodeSize + kTsPacketSize, kTimecodeSize}, {kTsPacketSize + kParitySize, 0}};
    for (const auto& [packet_size, sync_offset] : kLayouts) {
        if ((*head)[sync_offset] != kTsSyncByte || (*head)[sync_offset + packet_size] != kTsSyncByte) continue;
        media_.ts_packet_size = packet_size;
        return true;
    }
    return false;
}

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
        case SystemType::transport_stream: return media_.ts_packet_size;
        case SystemType::pva: return kPva;
        default: return media_.is_raw_pes ? kRawPes : kPacks;
    }
}

}  // namespace splitter
