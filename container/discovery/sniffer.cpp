/*
 * Tries probes in a fixed order to tell which single stream an input holds, and gives the first
 * hit. first_of sets the reader back to options.start before each probe, so none depends on where
 * another left it. scan_for_single_stream hands it scans, some of which wrap a probe and repeat it
 * at later positions up to a limit.
 */
#include "container/discovery/sniffer.h"

#include <initializer_list>

#include "container/discovery/audio_probes.h"
#include "container/discovery/data_bounds.h"
#include "container/discovery/video_probes.h"

namespace container {
namespace {

using common::Bytes;

constexpr int64_t kAudioScanSize = 32 * common::kKiB;
constexpr int64_t kAudioPesLimit = 65535;

/// Looks from the reader's position on, and leaves the reader anywhere.
using Probe = Sniffed (*)(Reader&, const SniffOptions&);

Sniffed first_of(std::initializer_list<Probe> probes, Reader& reader, const SniffOptions& options) {
    for (Probe probe : probes) {
        // This fails once reading has failed, so the remaining probes are not run.
        if (!go_to(reader, options.start)) break;
        if (Sniffed found = probe(reader, options)) return found;
    }
    return std::nullopt;
}

Sniffed probe_padded_mpeg_video(Reader& reader, const SniffOptions& options) {
    if (first_word(reader.peek(common::kStartCodeSize)) != 0 || !skip_zero_words(reader, options.limit))
        return std::nullopt;
    reader.consume(1);
    return probe_mpeg_video(reader, options);
}

/// By the first byte after the length of a packet.
SingleStream pes_stream(Bytes packet) {
    using enum common::SystemType;
    return {.stream_id = stream_id_of(packet), .system_type = has_mpeg2_marker(packet) ? program_stream : mpeg1_system};
}

/// Takes a packet that has a length, and another of its stream behind it.
Sniffed probe_pes_pair(Reader& reader) {
    const Bytes first = reader.peek(kPesPrefixSize);
    // A size equal to the prefix means a length field of 0, which does not tell where the next
    // packet lies.
    if (first.size() < kPesPrefixSize || packet_size_of(first) == kPesPrefixSize) return std::nullopt;
    const uint32_t start_code = first_word(first);
    const size_t size = packet_size_of(first);
    // pes_stream needs one byte past the second prefix. With a length field of 2042 the packet has
    // 2048 bytes, and 2055 are peeked.
    const Bytes second = common::drop(reader.peek(size + kPesPrefixSize + 1), size);
    if (second.size() <= kPesPrefixSize || first_word(second) != start_code) return std::nullopt;
    return pes_stream(second);
}

Sniffed probe_audio_pes(Reader& reader, uint8_t stream_id) {
    return is_audio_id(stream_id) ? probe_pes_pair(reader) : std::nullopt;
}

/// A video packet without a length needs no other behind it.
Sniffed probe_video_pes(Reader& reader, uint8_t stream_id) {
    if (!is_video_id(stream_id)) return std::nullopt;
    const Bytes packet = reader.peek(kPesPrefixSize + 1);
    // When the data ends within these bytes, the pair probe finds no second packet and gives
    // nothing.
    if (packet.size() <= kPesPrefixSize || packet_size_of(packet) > kPesPrefixSize) return probe_pes_pair(reader);
    SingleStream found = pes_stream(packet);
    found.unbounded_video = true;
    return found;
}

Sniffed scan_for_pes(Reader& reader, int64_t limit, Sniffed (*probe)(Reader&, uint8_t stream_id)) {
    Sniffed found;
    // The probe may only peek, as find_code requires. Each try overwrites `found`, so it is empty
    // when the last one fails.
    find_code(reader, limit, [&](uint8_t stream_id) { return (found = probe(reader, stream_id)).has_value(); });
    return found;
}

Sniffed scan_for_audio_pes(Reader& reader, const SniffOptions&) {
    return scan_for_pes(reader, kAudioPesLimit, probe_audio_pes);
}

Sniffed scan_for_video_pes(Reader& reader, const SniffOptions& options) {
    return scan_for_pes(reader, options.limit, probe_video_pes);
}

template <Probe kProbe>
Sniffed scan_for_audio(Reader& reader, const SniffOptions& options) {
    // Tries byte by byte, since a frame may begin at any offset. Each step counts from where the
    // failed probe left the reader.
    for (; reader.position() < options.start + kAudioScanSize && !reader.peek(1).empty(); reader.consume(1))
        if (Sniffed found = kProbe(reader, options)) return found;
    return std::nullopt;
}

/// Tries every start code that has a zero byte before it.
template <Probe kProbe>
Sniffed scan_for_nal_unit(Reader& reader, const SniffOptions& options) {
    // The search leaves out the first byte of the window, so the reader stops one byte ahead of
    // the prefix: in 00 00 00 01, at the first zero.
    const auto find_prefix = [](Bytes bytes) { return common::find_start_code_prefix(bytes.subspan(1)); };
    for (; find_pattern(reader, common::kStartCodeSize, options.limit - 1, find_prefix); reader.consume(1))
        if (Sniffed found = kProbe(reader, options)) return found;
    return std::nullopt;
}

}  // namespace

Sniffed sniff_elementary(Reader& reader, const SniffOptions& options) {
    return first_of({probe_mpeg_audio, probe_adts, probe_ac3, probe_prefixed_ac3, probe_mpeg_video,
                     probe_padded_mpeg_video, probe_mpeg4_visual, probe_h264, probe_hevc},
                    reader, options);
}

Sniffed sniff_h263(Reader& reader, const SniffOptions& options) {
    return first_of({probe_h263}, reader, options);
}

Sniffed scan_for_single_stream(Reader& reader, const SniffOptions& options) {
    // Each scan runs to its own end before the next starts, so the order here outranks the
    // position of a hit. The packet scans precede the raw ones, which could hit frames inside
    // packets.
    return first_of({scan_for_audio_pes, scan_for_video_pes, scan_for_audio<probe_mpeg_audio>,
                     scan_for_audio<probe_adts>, scan_for_audio<probe_ac3>, scan_for_mpeg4_visual, scan_for_mpeg_video,
                     scan_for_nal_unit<probe_h264>, scan_for_nal_unit<probe_hevc>},
                    reader, options);
}

}  // namespace container
