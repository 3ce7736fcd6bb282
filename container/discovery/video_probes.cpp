/*
 * Judges video headers at the reader's position and returns a `SingleStream` for those that hold,
 * or nothing. The tests peek at the header bytes, take the fields out by shifting, and refuse
 * values that the standards forbid or reserve. MPEG-1/2 and H.263 must also show a picture header
 * further on, for which the reader moves ahead. The scans hand `find_code` a predicate that runs
 * the same tests on the codes it comes to. H.264 and HEVC are judged from one peek.
 */
#include "container/discovery/video_probes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace container {
namespace {

using common::ByteCursor;
using common::Bytes;
using common::FormatCode;
using common::is_one_of;
using common::kStartCodeSize;
using common::StreamType;

// Four bytes, with a zero before the usual three-byte prefix. The H.264 and HEVC probes accept no
// shorter form.
constexpr uint32_t kLongStartCode = 0x00000001;

constexpr uint8_t kPictureCode = 0x00;
constexpr uint8_t kSequenceHeaderCode = 0xB3;
constexpr uint8_t kExtensionCode = 0xB5;

constexpr uint8_t kLastVideoObjectCode = 0x1F;
constexpr uint8_t kFirstVideoObjectLayerCode = 0x20;
constexpr uint8_t kVisualObjectSequenceCode = 0xB0;
// The same byte as `kExtensionCode`: which of the two it is depends on the headers before it.
constexpr uint8_t kVisualObjectCode = 0xB5;

// The prefix 00 00 01 and the code as one big-endian word: 0xB3 gives 0x000001B3.
constexpr uint32_t start_code(uint8_t code) {
    return 0x100U | code;
}

constexpr bool is_between(uint32_t value, uint32_t first, uint32_t last) {
    return value >= first && value <= last;
}

/// At least `count` bytes behind the start code at the position, unless the data ends first.
ByteCursor fields_of(Reader& reader, size_t count) {
    return ByteCursor(common::drop(reader.peek(kStartCodeSize + count), kStartCodeSize));
}

bool is_at_code(Reader& reader, uint8_t code) {
    return first_word(reader.peek(kStartCodeSize)) == start_code(code);
}

// MPEG-1 and MPEG-2 video: ISO/IEC 13818-2 6.2.2.1 and 6.2.3.

constexpr size_t kSequenceFieldsSize = 8;

bool is_at_sequence_header(Reader& reader) {
    if (!is_at_code(reader, kSequenceHeaderCode)) return false;
    ByteCursor fields = fields_of(reader, kSequenceFieldsSize);
    // Width and height take 12 bits each, then come 4 bits of aspect ratio and 4 of frame rate.
    // 0x2D024033 is 720 by 576 with aspect ratio 3.
    const uint32_t aspect_ratio_information = fields.u32() >> 4 & 15;
    const uint32_t rate = fields.u32();
    const uint32_t bit_rate_value = rate >> 14;
    const bool marker_bit = (rate >> 13 & 1) != 0;
    return is_between(aspect_ratio_information, 1, 14) && bit_rate_value != 0 && marker_bit;
}

/// Goes from a sequence header to the first picture, which every sequence header on the way would also come to.
Sniffed confirm_sequence(Reader& reader, int64_t limit) {
    // Bit 2 of the last field byte, read here because the next line moves past the header. The
    // caller must have accepted the header with `is_at_sequence_header` first.
    const bool constrained_parameters_flag = (fields_of(reader, kSequenceFieldsSize).rest()[7] & 4) != 0;
    reader.consume(kStartCodeSize + kSequenceFieldsSize);
    bool is_extended = false;
    // Also notes any extension code passed on the way to the picture. MPEG-1 has none, so one is
    // enough to make the stream MPEG-2.
    const auto is_picture = [&](uint8_t code) {
        is_extended |= code == kExtensionCode;
        return code == kPictureCode;
    };
    if (!find_code(reader, limit, is_picture)) return std::nullopt;
    // Behind 10 bits of temporal reference: 0x000F gives type 1, an intra picture.
    const uint32_t picture_coding_type = fields_of(reader, 2).u16() >> 3 & 7;
    if (!is_between(picture_coding_type, 1, 4)) return std::nullopt;
    // The format and the stream type can differ: MPEG-1 video with constrained parameters shares
    // its transport stream type with MPEG-2 video.
    return SingleStream{is_extended ? FormatCode::mpeg2_video : FormatCode::mpeg1_video,
                        is_extended || constrained_parameters_flag ? StreamType::mpeg2_video : StreamType::mpeg1_video};
}

// MPEG-4 Part 2: ISO/IEC 14496-2 6.2.2, 6.2.3 and table G-1.

constexpr SingleStream kMpeg4Visual{FormatCode::mpeg4_video, StreamType::mpeg4_video};

bool is_at_visual_object_sequence(Reader& reader) {
    // Inclusive ranges in ascending order. What lies in a gap, such as 4 or 246, is refused.
    constexpr std::pair<uint8_t, uint8_t> kProfilesAndLevels[] = {
        {1, 3},     {8, 8},     {16, 18},   {33, 34},   {50, 52},   {66, 66},   {81, 81},   {97, 100},  {113, 114},
        {129, 130}, {145, 148}, {161, 163}, {177, 180}, {193, 194}, {209, 211}, {225, 232}, {240, 245}, {247, 253}};
    if (!is_at_code(reader, kVisualObjectSequenceCode)) return false;
    const uint8_t indication = fields_of(reader, 1).u8();
    return std::any_of(std::begin(kProfilesAndLevels), std::end(kProfilesAndLevels),
                       [&](auto range) { return is_between(indication, range.first, range.second); });
}

// When the top bit is set, a 4-bit version and a 3-bit priority push the object type down to bits
// 4 to 7. 0x8910 has version, priority and type 1; without the identifier, 0x0800 has type 1 as
// well.
bool is_legal_visual_object(Reader& reader) {
    const uint32_t bits = fields_of(reader, 2).u16();
    if (const bool is_visual_object_identifier = bits >> 15 != 0; !is_visual_object_identifier)
        return is_between(bits >> 11 & 15, 1, 5);
    const uint32_t verid = bits >> 11 & 15;
    const uint32_t priority = bits >> 8 & 7;
    return is_one_of(verid, 1U, 2U, 4U, 5U) && priority != 0 && is_between(bits >> 4 & 15, 1, 5);
}

// Code 0x00 also starts an MPEG-1/2 picture, so a video object counts only with a layer start code
// directly behind it. The type follows one flag bit: 0x0080 gives 1.
bool is_at_video_object(Reader& reader) {
    if (!is_between(first_word(reader.peek(kStartCodeSize)), start_code(0), start_code(kLastVideoObjectCode)))
        return false;
    ByteCursor layer = fields_of(reader, kStartCodeSize + 2);
    if (layer.u32() != start_code(kFirstVideoObjectLayerCode)) return false;
    const uint32_t video_object_type_indication = layer.u16() >> 7 & 0xFF;
    return is_between(video_object_type_indication, 1, 18);
}

// H.263: ITU-T H.263 5.1.

constexpr size_t kH263StartCodeSize = 3;

// The start code is 22 bits long, so the low two bits of its third byte are free: 0x80 to 0x83 all
// match. Without a match the result leaves out the last two bytes, which may begin a code that
// continues in later data: 8 for 10 bytes.
size_t find_h263_picture(Bytes bytes) {
    size_t at = 0;
    for (; at + kH263StartCodeSize <= bytes.size(); ++at)
        if (bytes[at + 2] >> 2 == 0x20 && bytes[at + 1] == 0 && bytes[at] == 0) break;
    return at;
}

bool check_h263_header(Reader& reader) {
    constexpr uint32_t kTemporalReference = 0x3FC, kStartCodeAndMarker = 0x8002;
    ByteCursor header(reader.peek(kStartCodeSize + 1));
    // Masks out the 8 bits of temporal reference, which may have any value. What stays is the
    // start code, a 1 and a 0: 0x00008106 becomes 0x8002.
    if ((header.u32() & ~kTemporalReference) != kStartCodeAndMarker) return false;
    const int source_format = header.u8() >> 2 & 7;
    // Format 0 is forbidden and 6 reserved. 7 passes, as it announces an extended picture type.
    return !is_one_of(source_format, 0, 6);
}

// H.264 and HEVC.

/// From the NAL unit header on: ITU-T H.264 7.3.2.1.1.
bool is_h264_sps(ByteCursor unit) {
    constexpr int kSpsType = 7;
    const int header = unit.u8();
    const int profile_idc = unit.u8();
    const int reserved_zero_2bits = unit.u8() & 3;
    const int level_idc = unit.u8();
    // Levels are ten times their number, with at most two steps after the whole one except for
    // 1.3: 13 and 42 pass, 23 does not.
    const bool is_known_level = is_between(level_idc, 10, 62) && (level_idc % 10 <= 2 || level_idc == 13);
    // The mask keeps the forbidden bit and the type but not the reference bits, which must not be
    // 0 for a parameter set. 0x67 passes.
    return (header & 0x9F) == kSpsType && header >> 5 != 0 && reserved_zero_2bits == 0 && is_known_level &&
           is_one_of(profile_idc, 66, 77, 88, 100, 110, 122, 144);
}

/// Copies the first bytes of a NAL unit without its emulation prevention bytes.
Bytes read_rbsp_bits(Bytes unit, common::MutableBytes rbsp) {
    size_t size = 0;
    // Looks back at the input, not at the output: 00 00 03 01 becomes 00 00 01.
    for (size_t at = 0; at < unit.size() && size < rbsp.size(); ++at)
        if (at < 2 || unit[at] != 3 || unit[at - 1] != 0 || unit[at - 2] != 0) rbsp[size++] = unit[at];
    return rbsp.first(size);
}

/// The general profile of ITU-T H.265 7.3.3.
bool is_legal_hevc_profile(ByteCursor fields) {
    const uint8_t space_tier_and_idc = fields.u8();
    // The compatibility flags, with profile 0 in the top bit, and the profile itself among them.
    const uint32_t profiles = fields.u32() | 0x80000000U >> (space_tier_and_idc & 31);
    // Read in a statement of its own, since the operands of `|` on the next line have no fixed
    // order of evaluation.
    const uint64_t high_constraints = fields.u16();
    const uint64_t constraints = high_constraints << 32 | fields.u32();

    constexpr uint32_t kProfiles4To7 = 0x0F000000, kProfiles1To5 = 0x7C000000;
    // Profiles 4 to 7 use 9 of the 43 bits for flags of their own, which leaves 34 that must be 0.
    // The lowest bit of all has a meaning for profiles 1 to 5 only.
    const int reserved_bits = (profiles & kProfiles4To7) != 0 ? 34 : 43;
    const uint64_t reserved = ((uint64_t{1} << reserved_bits) - 1) << 1 | ((profiles & kProfiles1To5) != 0 ? 0 : 1);
    return !fields.overrun() && space_tier_and_idc >> 6 == 0 && (constraints & reserved) == 0;
}

}  // namespace

Sniffed probe_mpeg_video(Reader& reader, const SniffOptions& options) {
    return is_at_sequence_header(reader) ? confirm_sequence(reader, options.limit) : std::nullopt;
}

Sniffed scan_for_mpeg_video(Reader& reader, const SniffOptions& options) {
    // The predicate ignores the code and tests the reader's position. After a failed confirmation
    // the search goes on from where that left the reader.
    while (find_code(reader, options.limit, [&](uint8_t) { return is_at_sequence_header(reader); }))
        if (Sniffed found = confirm_sequence(reader, options.limit)) return found;
    return std::nullopt;
}

Sniffed probe_mpeg4_visual(Reader& reader, const SniffOptions& options) {
    if (is_at_video_object(reader)) return kMpeg4Visual;
    // The order matters: the profile is read before the search moves the reader to the visual
    // object. Only the first such object is tried.
    const bool is_confirmed =
        is_at_visual_object_sequence(reader) &&
        find_code(reader, options.limit, [](uint8_t code) { return code == kVisualObjectCode; }) &&
        is_legal_visual_object(reader);
    return is_confirmed ? Sniffed(kMpeg4Visual) : std::nullopt;
}

Sniffed scan_for_mpeg4_visual(Reader& reader, const SniffOptions& options) {
    bool is_in_sequence = false;
    const auto confirms = [&](uint8_t code) {
        // A visual object counts only after a sequence header with a known profile, and each
        // attempt uses that header up. Other codes in between do not reset it.
        if (code == kVisualObjectCode) return std::exchange(is_in_sequence, false) && is_legal_visual_object(reader);
        is_in_sequence |= is_at_visual_object_sequence(reader);
        return is_at_video_object(reader);
    };
    return find_code(reader, options.limit, confirms) ? Sniffed(kMpeg4Visual) : std::nullopt;
}

Sniffed probe_h263(Reader& reader, const SniffOptions& options) {
    if (!check_h263_header(reader)) return std::nullopt;
    reader.consume(kStartCodeSize);
    // One header is weak evidence, so the next start code must lead a valid header too. Skipping
    // the first code keeps it from being found again.
    if (!find_pattern(reader, kH263StartCodeSize, options.limit - 1, find_h263_picture) || !check_h263_header(reader))
        return std::nullopt;
    return SingleStream{FormatCode::h263, StreamType::mpeg4_video};
}

Sniffed probe_h264(Reader& reader, const SniffOptions& options) {
    constexpr uint8_t kSei = 6, kDelimiter = 9;
    constexpr size_t kDelimiterSize = 2 + kStartCodeSize, kSpsFieldsSize = 4;
    ByteCursor unit(reader.peek(kStartCodeSize + kDelimiterSize + kSpsFieldsSize));
    if (unit.u32() != kLongStartCode) return std::nullopt;
    // Steps over the delimiter's two bytes and the start code after it, to the next unit's header.
    // In 00 00 00 01 09 F0 00 00 00 01 67 that is 67. The temporary cursor looks without advancing
    // `unit`.
    if (ByteCursor(unit).u8() == kDelimiter) unit.skip(kDelimiterSize);
    const bool opens_access_unit = is_one_of(ByteCursor(unit).u8(), kSei, kDelimiter);
    if (!is_h264_sps(unit) && !(options.h264_without_sps && opens_access_unit)) return std::nullopt;
    return SingleStream{.format = FormatCode::h264, .stream_type = StreamType::h264, .position = reader.position()};
}

Sniffed probe_hevc(Reader& reader, const SniffOptions&) {
    constexpr size_t kFieldsSize = 17;  // up to general_level_idc
    constexpr uint8_t kVpsType = 32;
    // Twice the size needed, because emulation prevention can take up to one byte in three.
    const Bytes bytes = reader.peek(kStartCodeSize + 2 * kFieldsSize);
    if (ByteCursor head(bytes); head.u32() != kLongStartCode || head.u8() >> 1 != kVpsType) return std::nullopt;

    std::array<uint8_t, kFieldsSize> rbsp;
    ByteCursor vps(read_rbsp_bits(bytes.subspan(kStartCodeSize), rbsp));
    vps.skip(2);
    const uint16_t layers = vps.u16();
    // Behind the 4-bit id come two base layer flags, which must be set, and 6 bits for the layers
    // minus 1, which must be 0. 0x0C01 passes, with one sub-layer.
    const bool has_only_base_layer = (layers >> 4 & 0xFF) == 0xC0;
    const int vps_max_sub_layers_minus1 = layers >> 1 & 7;
    // The reserved 0xFFFF has to be read before the cursor is copied for the profile, which starts
    // right behind it.
    if (!has_only_base_layer || vps_max_sub_layers_minus1 > 6 || vps.u16() != 0xFFFF || !is_legal_hevc_profile(vps))
        return std::nullopt;
    return SingleStream{FormatCode::hevc, StreamType::hevc};
}

}  // namespace container
