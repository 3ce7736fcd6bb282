/*
 * Recognises a bare VC-1 stream, tells H.264 with several views from plain H.264, and turns the
 * single stream found into records of the media. The steps share a SingleStream: detect_views may
 * rewrite its format and stream type, so it has to run before adopt_single_stream copies them.
 */
#include "engine/open/single_stream.h"

#include "engine/open/classification.h"
#include "engine/open/records.h"
#include "spl/h264/probe.h"

namespace engine {
namespace {

// SMPTE 421M annex E.
constexpr uint8_t kVc1EndOfSequence = 0x0A;
constexpr uint8_t kVc1Field = 0x0C;
constexpr uint8_t kVc1Frame = 0x0D;
constexpr uint8_t kVc1LastUserData = 0x1F;
constexpr uint32_t kVc1SequenceStartCode = 0x0000010F;

/// The start code and the fields that every sequence header has: SMPTE 421M 6.1.
constexpr size_t kVc1SequenceHeadSize = 10;

bool is_vc1_sequence_header(common::Bytes head) {
    constexpr int kAdvancedProfile = 3, kHighestLevel = 4;
    if (head.size() < kVc1SequenceHeadSize || container::first_word(head) != kVc1SequenceStartCode) return false;
    const uint8_t profile_and_level = head[common::kStartCodeSize];
    // The top two bits are the profile and the next three the level. 0xCB gives profile 3 and
    // level 1 and passes; 0xE8 gives level 5 and is refused.
    return profile_and_level >> 6 == kAdvancedProfile && (profile_and_level >> 3 & 7) <= kHighestLevel;
}

}  // namespace

container::Sniffed sniff_vc1(container::Reader& reader, const container::SniffOptions& options) {
    if (!is_vc1_sequence_header(container::peek_at(reader, options.start, kVc1SequenceHeadSize))) return std::nullopt;
    // Steps past the header, so that the search does not begin at its own start code.
    reader.consume(kVc1SequenceHeadSize);

    bool is_picture = false;
    container::find_code(reader, options.limit, [&](uint8_t code) {
        is_picture = code == kVc1Field || code == kVc1Frame;
        // Codes from 0x0A to 0x1F that are no picture are passed over: 0x0E goes on, 0x0D ends the
        // search with success, and 0x00 ends it without. A header alone is therefore not enough.
        return is_picture || code < kVc1EndOfSequence || code > kVc1LastUserData;
    });
    if (!is_picture) return std::nullopt;
    return container::SingleStream{FormatCode::vc1, StreamType::vc1};
}

void detect_views(container::Reader& reader, container::SingleStream& found) {
    constexpr size_t kFirstWindowSize = 4 * common::kKiB, kLastWindowSize = 4 * common::kMiB;

    if (found.format != FormatCode::h264) return;
    SPL_H264::H264StreamDescriptor probe;
    // The window doubles from 4 KiB to 4 MiB, at most 11 tries from the same position, so most of
    // the data is read only if the probe needs it. A window shorter than asked for is still
    // probed, but ends the loop, as a larger one would bring nothing new.
    for (size_t size = kFirstWindowSize; size <= kLastWindowSize; size *= 2) {
        const common::Bytes window = common::take(container::peek_at(reader, found.position, size), size);
        if (reader.failed() || probe.Probe(window, /*strict=*/true) || window.size() < size) break;
    }
    if (!probe.IsDetected() || !probe.subset_sps.IsValid()) return;
    found.format = FormatCode::h264_mvc;
    found.stream_type = StreamType::mvc;
}

void adopt_single_stream(const common::Host& host, Media& media, const container::SingleStream& found) {
    stream_struct& stream = create_single_stream(host, media);
    // A PES stream is classed by its stream id; a bare one has none to go by, so its format
    // decides.
    stream.stream_class =
        found.is_pes() ? container::class_of_stream_id(found.stream_id) : class_of_elementary_format(found.format);
    stream.format_code = found.format;
    stream.stream_type = found.stream_type;
    stream.stream_id = found.stream_id;
    stream.substream_id = found.substream_id;
    stream.format_block.bytes[0] = found.layer;

    media.system_type = found.system_type;
    media.pes_only = found.is_pes();
    media.unbounded_video = found.unbounded_video;
    media.prefixed_ac3 = found.prefixed_ac3;
    media.timing_estimated = found.format == FormatCode::aac_adts || common::is_ac3_family(found.format);
}

}  // namespace engine
