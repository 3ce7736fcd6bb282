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

/// Takes a packet that another of its stream follows, or one of video that has no length.
Sniffed probe_pes(Reader& reader) {
    Bytes bytes = reader.peek(kPesPrefixSize + 1);
    if (bytes.size() <= kPesPrefixSize) return std::nullopt;
    const size_t size = packet_size_of(bytes);
    SingleStream found{.stream_id = stream_id_of(bytes), .unbounded_video = size == kPesPrefixSize};
    if (found.unbounded_video) {
        if (!is_video_id(found.stream_id)) return std::nullopt;
    } else {
        bytes = common::drop(reader.peek(size + kPesPrefixSize + 1), size);
        if (bytes.size() <= kPesPrefixSize || first_word(bytes) != 0x100U + found.stream_id) return std::nullopt;
    }
    found.system_type = has_mpeg2_marker(bytes) ? common::SystemType::program_stream : common::SystemType::mpeg1_system;
    return found;
}

Sniffed scan_for_pes(Reader& reader, int64_t limit, bool (*is_wanted)(uint8_t)) {
    Sniffed found;
    find_code(reader, limit, [&](uint8_t id) { return is_wanted(id) && (found = probe_pes(reader)); });
    return found;
}

Sniffed scan_for_audio_pes(Reader& reader, const SniffOptions&) {
    return scan_for_pes(reader, kAudioPesLimit, is_audio_id);
}

Sniffed scan_for_video_pes(Reader& reader, const SniffOptions& options) {
    return scan_for_pes(reader, options.limit, is_video_id);
}

template <Probe kProbe>
Sniffed scan_for_audio(Reader& reader, const SniffOptions& options) {
    for (; reader.position() < options.start + kAudioScanSize && !reader.peek(1).empty(); reader.consume(1))
        if (Sniffed found = kProbe(reader, options)) return found;
    return std::nullopt;
}

/// Tries every start code that has a zero byte before it.
template <Probe kProbe>
Sniffed scan_for_nal_unit(Reader& reader, const SniffOptions& options) {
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
    return first_of({scan_for_audio_pes, scan_for_video_pes, scan_for_audio<probe_mpeg_audio>,
                     scan_for_audio<probe_adts>, scan_for_audio<probe_ac3>, scan_for_mpeg4_visual, scan_for_mpeg_video,
                     scan_for_nal_unit<probe_h264>, scan_for_nal_unit<probe_hevc>},
                    reader, options);
}

}  // namespace container
