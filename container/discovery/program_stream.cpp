/*
 * Walks the packets that follow the first pack header and tells from them which streams an input
 * holds. PackWalker steps through the reader and takes the system type from the first pack.
 * PackScanner sorts the packets into streams, parse_psm looks among them for a map, and
 * find_audio_substreams reads the first payload byte of private stream 1. A packet is consumed
 * only when the next one is asked for, so a caller that finds it false can still have its inside
 * searched.
 */
#include "container/discovery/program_stream.h"

#include <algorithm>
#include <bitset>
#include <utility>

#include "common/program_stream_map.h"
#include "container/mpeg/nav_packet.h"
#include "container/mpeg/system_framer.h"

namespace container {
namespace {

using common::ByteCursor;
using common::Bytes;
using common::StreamClass;

/// Yields the packets that come after the first pack header. A packet that the bytes end inside is yielded cut, since
/// its header tells what it is.
class PackWalker {
public:
    PackWalker(Reader& reader, int64_t start, int64_t limit) : reader_(reader), limit_(limit) { go_to(reader, start); }

    /// Moves over the packet before. Empty when there are no more.
    Bytes next() {
        // The packet handed out last is consumed only now. Until then the reader stands at its
        // start, so reject can still shorten the step.
        reader_.consume(std::exchange(pending_, 0));
        while (const std::optional<SystemPacket> packet = peek_system_packet(reader_, limit_ - 1, CutPacket::take)) {
            if (packet->pack && !std::exchange(has_seen_pack_, true)) is_mpeg2_ = packet->pack->is_mpeg2;
            if (!packet->pack && has_seen_pack_) {
                pending_ = packet->bytes.size();
                return packet->bytes;
            }
            // A pack is stepped over whole. A packet ahead of the first pack may be chance data,
            // so only its start code is skipped and a pack inside it is still found.
            reader_.consume(packet->pack ? packet->bytes.size() : common::kStartCodeSize);
        }
        return {};
    }

    /// The last packet was none after all, so the search goes on inside it.
    void reject() { pending_ = kPesPrefixSize; }
    /// By the first pack header.
    bool is_mpeg2() const { return is_mpeg2_; }

private:
    Reader& reader_;
    int64_t limit_;
    size_t pending_ = 0;
    bool has_seen_pack_ = false;
    bool is_mpeg2_ = false;
};

/// Nothing when an entry runs past the packet. The CRC is not checked.
std::optional<ProgramStreamMap> decode_psm(Bytes packet) {
    const auto fields = common::decode_program_stream_map(packet, common::MapEntryBound::crc);
    if (!fields) return std::nullopt;
    const auto loop_of = [](Bytes descriptors) { return DescriptorLoop(descriptors.begin(), descriptors.end()); };
    ProgramStreamMap map{loop_of(fields->descriptors)};
    for (const common::ProgramStreamMapFields::Entry& entry : fields->entries)
        map.entries.push_back({static_cast<common::StreamType>(entry.stream_type), entry.elementary_stream_id,
                               loop_of(entry.descriptors)});
    return map;
}

Bytes mpeg2_payload_of(Bytes packet) {
    return has_mpeg2_marker(packet) ? common::drop(packet, pes_header_size(packet)) : Bytes{};
}

// 0x0180 has frame number 1 and word length code 2 and passes. 0x00C0 fails on code 3 and 0x1400
// on frame number 20, while frame number 31 is let through.
bool is_legal_lpcm_header(uint16_t header) {
    constexpr uint16_t kReservedBits = 0x2028;  // with them the high bit of the sampling frequency
    const int audio_frame_number = header >> 8 & 0x1F;
    const int quantization_word_length = header >> 6 & 3;
    return (header & kReservedBits) == 0 && (audio_frame_number < 20 || audio_frame_number == 31) &&
           quantization_word_length != 3;
}

/// By the sub-header that DVD-Video puts before audio; `other` when that does not look like one.
StreamClass classify_dvd_audio(Bytes payload) {
    constexpr uint16_t kMaxPayloadSize = 2016, kMaxLpcmPointer = 2009;
    ByteCursor header(payload);
    const uint8_t id = header.u8();
    const uint8_t frames = header.u8();
    const uint16_t first_unit = header.u16();
    if (header.overrun() || first_unit >= kMaxPayloadSize) return StreamClass::other;
    if (is_audio_substream(id, kFirstAc3Substream) && frames <= 15) return StreamClass::ac3;
    if (is_audio_substream(id, kFirstDtsSubstream) && frames <= 8 && first_unit == 1) return StreamClass::dts;
    if (is_audio_substream(id, kFirstMode7Substream)) return StreamClass::dvd_audio_mode_7;
    // The header word is read only when the tests before it hold, and the overrun test has to
    // follow that read to catch a payload that ends inside it.
    const bool is_lpcm = is_audio_substream(id, kFirstLpcmSubstream) && frames <= 12 && first_unit >= 4 &&
                         first_unit <= kMaxLpcmPointer && is_legal_lpcm_header(header.u16()) && !header.overrun();
    return is_lpcm ? StreamClass::lpcm : StreamClass::other;
}

/// That some stream is there does not depend on how far its packets keep to the standard's limit.
constexpr size_t kAnyStuffing = SIZE_MAX;

// Serves one run, which moves the result out. scan_.is_vob may turn true on the way but not back,
// and what gets recorded depends on it, so the order of the packets matters.
class PackScanner {
public:
    PackScanner(Reader& reader, const PackScanOptions& options)
        : options_(options), walker_(reader, 0, options.limit), mask_(options.stream_mask) {
        scan_.is_vob = options.is_vob;
    }

    PackScan run() {
        while (!mask_.is_satisfied()) {
            const Bytes packet = walker_.next();
            if (packet.empty()) break;
            const uint8_t stream_id = stream_id_of(packet);
            // Cleared by every packet, so a DSI counts only as the very next packet after a PCI.
            // Packs between them do not show up here.
            const bool follows_pci = std::exchange(after_pci_, false);
            if (stream_id == kPrivateStream2) {
                take_private_stream_2(packet, follows_pci);
            } else if (stream_id == kPrivateStream1 || is_audio_id(stream_id) || is_video_id(stream_id)) {
                take_pes(packet);
            }
        }
        if (!walker_.is_mpeg2()) scan_.system_type = common::SystemType::mpeg1_system;
        return std::move(scan_);
    }

private:
    void take_pes(Bytes packet) {
        const bool is_mpeg2 = walker_.is_mpeg2();
        // Without the marker the start code was a chance match, so the search goes on behind the
        // prefix instead of trusting a false length.
        if (is_mpeg2 && !has_mpeg2_marker(packet)) return walker_.reject();
        FoundStream stream{.stream_id = stream_id_of(packet)};
        if (is_mpeg2) stream.pes_scrambling = pes_scrambling_of(packet);

        if (stream.stream_id != kPrivateStream1) {
            stream.stream_class = class_of_stream_id(stream.stream_id);
            add(stream);
        } else if (is_mpeg2) {
            take_substream(stream, mpeg2_payload_of(packet));
        } else if (!parse_mpeg1_packet_header(packet, kAnyStuffing).header) {
            walker_.reject();
        } else if (!scan_.is_vob) {
            add(stream);
        }
    }

    void take_substream(FoundStream stream, Bytes payload) {
        if (payload.empty()) return;
        // A subpicture id is believed only in a known VOB. Before that, the payload has to pass as
        // DVD audio, which then marks the input as a VOB.
        const bool is_subpicture = scan_.is_vob && is_subpicture_substream(payload[0]);
        stream.stream_class = is_subpicture ? StreamClass::subpicture : classify_dvd_audio(payload);
        if (stream.stream_class != StreamClass::other) {
            stream.substream_id = payload[0];
            scan_.is_vob = true;
        } else if (scan_.is_vob) {
            // In a VOB an unknown substream is dropped. Outside one it is added below with
            // substream id 0 and stands for private stream 1 as a whole.
            return;
        }
        add(stream);
    }

    void take_private_stream_2(Bytes packet, bool follows_pci) {
        const std::optional<NavPacket> nav = decode_nav_packet(packet);
        after_pci_ = nav && nav->kind == NavKind::pci;
        // This comes before the test below, so where private_stream_2_needs_vob is set and nothing
        // else has shown a VOB, the DSI is the first packet that counts and its PCI does not.
        if (follows_pci && nav && nav->kind == NavKind::dsi) scan_.is_vob = true;
        if (scan_.is_vob || !options_.private_stream_2_needs_vob) add({.stream_id = kPrivateStream2});
    }

    void add(const FoundStream& stream) {
        // This is a bitset reference, not a bool, so the assignment below marks the id in the set.
        // Substreams have their own set because they share one stream id.
        auto seen = stream.substream_id != 0 ? seen_substreams_[stream.substream_id] : seen_ids_[stream.stream_id];
        if (seen) return;
        seen = true;
        scan_.streams.push_back(stream);
        mask_.note(stream.stream_class);
    }

    const PackScanOptions& options_;
    PackWalker walker_;
    StreamMask mask_;
    PackScan scan_;
    std::bitset<256> seen_ids_;
    std::bitset<256> seen_substreams_;
    bool after_pci_ = false;
};

}  // namespace

bool starts_with_pack(Reader& reader, int64_t start) {
    return first_word(peek_at(reader, start, common::kStartCodeSize)) == 0x100U + kPackHeaderId;
}

std::optional<int64_t> scan_for_pack(Reader& reader, int64_t start, int64_t limit) {
    // The start code alone also turns up by chance in coded audio.
    const auto is_pack = [&](uint8_t id) {
        return id == kPackHeaderId && decode_pack_header(reader.peek(kMaxPackHeaderSize));
    };
    if (!go_to(reader, start) || !find_code(reader, limit, is_pack)) return std::nullopt;
    return reader.position();
}

MapSearch parse_psm(Reader& reader, int64_t start, int64_t limit) {
    std::optional<ProgramStreamMap> best;
    PackWalker walker(reader, start, limit);
    for (Bytes packet = walker.next(); !packet.empty(); packet = walker.next()) {
        if (!walker.is_mpeg2()) return {};
        if (stream_id_of(packet) != kProgramStreamMapId || packet.size() < packet_size_of(packet)) continue;
        std::optional<ProgramStreamMap> map = decode_psm(packet);
        // A map that does not decode ends the search and drops the best one so far as well.
        if (!map) return {};
        const size_t best_count = best ? best->entries.size() : 0;
        // Only the counts are compared. Maps of 2, 3, 1 and 3 entries end the search at the fourth
        // and give the second. An empty first map equals the count of 0 and ends it with none.
        if (map->entries.size() == best_count) return {std::move(best)};
        if (map->entries.size() > best_count) best = std::move(map);
    }
    return {std::move(best), walker.is_mpeg2()};
}

std::vector<uint8_t> find_audio_substreams(Reader& reader, uint8_t first, size_t count, int64_t limit) {
    constexpr size_t kSubstreamCount = 8;
    std::vector<uint8_t> ids;
    PackWalker walker(reader, 0, limit);
    while (ids.size() < std::min(count, kSubstreamCount)) {
        const Bytes packet = walker.next();
        if (packet.empty()) break;
        const Bytes payload = stream_id_of(packet) == kPrivateStream1 ? mpeg2_payload_of(packet) : Bytes{};
        // Packets of other streams are passed over; only private stream 1 can end the search. With
        // `first` 0x80 and a count of 8, payloads that begin with 0x81, 0x80, 0x81 and 0x20 give
        // 0x81 and 0x80.
        if (payload.empty()) continue;
        if (!is_audio_substream(payload[0], first)) break;
        if (std::find(ids.begin(), ids.end(), payload[0]) == ids.end()) ids.push_back(payload[0]);
    }
    return ids;
}

PackScan scan_program_stream(Reader& reader, const PackScanOptions& options) {
    return PackScanner(reader, options).run();
}

}  // namespace container
