/*
 * Recognises MPEG audio, ADTS and AC-3 by reading a header, computing where its frame ends and
 * expecting a matching header there. The probes peek at growing offsets from the reader's
 * position, and a mismatch ends the attempt with no result. A success describes a single stream,
 * with its format and stream type taken from the first header.
 */
#include "container/discovery/audio_probes.h"

#include "common/ac3_frame_size.h"
#include "common/mpeg_audio_header.h"

namespace container {
namespace {

using common::Bytes;
using common::FormatCode;
using common::MpegAudioHeader;
using common::StreamType;

/// The bits that all headers of a stream share: of MPEG audio the sync word, ID, layer and sampling frequency, and
/// of ADTS the profile too.
constexpr uint32_t kMpegAudioFixedBits = 0xFFFE0C00;
constexpr uint32_t kAdtsFixedBits = 0xFFFEFC00;

/// Empty when the data ends first.
Bytes peek_header(Reader& reader, size_t offset, size_t size) {
    // The peek covers everything from the reader's position, so a larger offset needs more data
    // buffered at once.
    const Bytes bytes = reader.peek(offset + size);
    return bytes.size() < offset + size ? Bytes{} : bytes.subspan(offset, size);
}

/// Stricter than the header's own test, in that the "2.5" extension does not pass.
bool check_mpeg_audio_header(MpegAudioHeader header) {
    return header.is_legal() && header.version() != MpegAudioHeader::Version::mpeg25;
}

struct Ac3Header {
    bool in_stream_order;
    bool is_enhanced;
    uint8_t fscod;
    /// 0 when the header is not legal.
    size_t frame_size;
};

/// Nothing without a sync word. ATSC A/52 5.4.1 and E.1.2.
std::optional<Ac3Header> peek_ac3_header(Reader& reader, size_t offset) {
    constexpr size_t kHeaderSize = 6;
    constexpr uint8_t kLastAc3Bsid = 10, kLastEnhancedBsid = 16;
    const Bytes bytes = peek_header(reader, offset, kHeaderSize);
    if (bytes.empty()) return std::nullopt;
    // The stream may hold its 16-bit words with the bytes swapped, so that 77 0B comes first.
    // Flipping the lowest bit of an index then reads each pair in the right order, and the even
    // header size keeps the flipped index in range.
    const size_t swap = bytes[0] == 0x77 ? 1 : 0;
    const auto byte = [&](size_t at) { return bytes[at ^ swap]; };
    if (byte(0) != 0x0B || byte(1) != 0x77) return std::nullopt;

    const int bsid = byte(5) >> 3;
    Ac3Header header{swap == 0, bsid > kLastAc3Bsid, static_cast<uint8_t>(byte(4) >> 6), 0};
    // A bsid up to 10 has its size looked up from fscod and the six bits of frmsizecod. From 11 to
    // 16 the header states the size itself, and above 16 the size stays 0, which marks the header
    // as not legal.
    if (!header.is_enhanced) {
        header.frame_size = common::ac3_frame_size(header.fscod, byte(4) & 0x3F);
    } else if (bsid <= kLastEnhancedBsid) {
        const size_t frmsiz = (byte(2) & 7U) << 8 | byte(3);
        // The field holds the number of 16-bit words less one: 767 gives 2 * 768 = 1536 bytes.
        header.frame_size = 2 * (frmsiz + 1);
    }
    return header;
}

Sniffed probe_ac3_behind(Reader& reader, size_t prefix_size) {
    const std::optional<Ac3Header> first = peek_ac3_header(reader, prefix_size);
    if (!first || first->frame_size == 0) return std::nullopt;
    // The second header lies behind the first prefix, the first frame and the second prefix. It
    // has to agree in byte order and fscod, while its own frame size is not tested.
    const std::optional<Ac3Header> second = peek_ac3_header(reader, first->frame_size + 2 * prefix_size);
    if (!second || second->in_stream_order != first->in_stream_order || second->fscod != first->fscod)
        return std::nullopt;

    // Enhanced AC-3 differs in the format code alone; the stream type is the same for both.
    SingleStream found{first->is_enhanced ? FormatCode::eac3 : FormatCode::ac3, StreamType::ac3, kPrivateStream1,
                       kFirstAc3Substream};
    if (prefix_size > 0) found.prefixed_ac3 = PrefixedAc3{first->frame_size, first->in_stream_order};
    return found;
}

}  // namespace

Sniffed probe_mpeg_audio(Reader& reader, const SniffOptions&) {
    const MpegAudioHeader first{first_word(reader.peek(MpegAudioHeader::kSize))};
    if (!check_mpeg_audio_header(first)) return std::nullopt;
    MpegAudioHeader header = first;
    size_t offset = 0;
    // Two followers mean that three headers in a row must agree.
    for (int followers = 0; followers < 2; ++followers) {
        // A frame of free format has no size to go by, and would confirm itself.
        if (header.frame_size() == 0) return std::nullopt;
        offset += header.frame_size();
        header.bits = first_word(peek_header(reader, offset, MpegAudioHeader::kSize));
        // The exclusive or leaves the bits that differ, and the mask drops those that may change
        // between frames, such as the bit rate and the padding bit. Streams of variable bit rate
        // therefore pass.
        if (!check_mpeg_audio_header(header) || ((header.bits ^ first.bits) & kMpegAudioFixedBits) != 0)
            return std::nullopt;
    }
    const bool is_mpeg1 = first.version() == MpegAudioHeader::Version::mpeg1;
    return SingleStream{.format = is_mpeg1 ? FormatCode::mpeg1_audio : FormatCode::mpeg2_audio,
                        .stream_type = is_mpeg1 ? StreamType::mpeg1_audio : StreamType::mpeg2_audio,
                        .stream_id = kFirstAudioId,
                        .layer = static_cast<uint8_t>(first.layer())};
}

bool may_begin_adts(uint32_t word) {
    constexpr uint32_t kSyncAndLayer = 0xFFF60000, kSync = 0xFFF00000, kLastSamplingIndex = 12;
    // The mask leaves out the ID and protection bits, so both MPEG versions pass, with or without
    // a CRC.
    return (word & kSyncAndLayer) == kSync && (word >> 10 & 15) <= kLastSamplingIndex;
}

Sniffed probe_adts(Reader& reader, const SniffOptions& options) {
    constexpr size_t kHeaderSize = 6;  // up to the end of aac_frame_length
    constexpr uint32_t kIdBit = 0x00080000;

    const uint32_t first = first_word(reader.peek(kHeaderSize));
    if (!may_begin_adts(first)) return std::nullopt;
    size_t offset = 0;
    for (int count = 0; count < options.adts_headers; ++count) {
        const Bytes header = peek_header(reader, offset, kHeaderSize);
        // Once two headers have matched, running out of data counts as success; before that it is
        // a failure.
        if (header.empty() && count >= 2) break;
        if (((first_word(header) ^ first) & kAdtsFixedBits) != 0 || header.empty()) return std::nullopt;
        // The 13 bits of the length straddle bytes 3 to 5 of the header. If bytes 2 to 5 are 50 80
        // 2E 7F, the result is 371.
        const size_t aac_frame_length = common::read_be32(&header[2]) >> 5 & 0x1FFF;
        // The length includes the header, so a smaller value is invalid. A length of 0 would also
        // make the loop read the same header again and match it with itself.
        if (aac_frame_length <= kHeaderSize) return std::nullopt;
        offset += aac_frame_length;
    }
    // Hosts tell MPEG-2 AAC from MPEG-4 AAC by these two stream types.
    return SingleStream{FormatCode::aac_adts, (first & kIdBit) != 0 ? StreamType::aac_adts : StreamType::aac_latm,
                        kFirstAudioId};
}

Sniffed probe_ac3(Reader& reader, const SniffOptions&) {
    return probe_ac3_behind(reader, 0);
}

Sniffed probe_prefixed_ac3(Reader& reader, const SniffOptions&) {
    // A sync word right at the position rules out a prefix, even when the rest of that header is
    // not legal.
    return peek_ac3_header(reader, 0) ? std::nullopt : probe_ac3_behind(reader, kAc3PrefixSize);
}

}  // namespace container
