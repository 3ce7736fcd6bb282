/*
 * Turns stream types and descriptors into a class, a format code and a section flag for a stream.
 * Constant Codes hold the usual answers, and small functions pick one by the stream type, by the
 * descriptors or by the flavour of the transport stream. A format code of unknown is a question
 * left open, which map_pmt_stream_type closes by the stream type, while unsupported is final
 * there. That function has to run after the classification, which overwrites the format code.
 */
#include "engine/open/classification.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace engine {
namespace {

using common::fourcc;
using common::is_one_of;
using container::Descriptor;
using container::descriptors_of;
using container::DescriptorTag;
using container::TsFlavour;

// Private stream types of Blu-ray discs, of cable and ATSC broadcasts, and of HLS with encrypted samples.
constexpr StreamType kHdmvLpcm{128}, kHdmvDts{130}, kHdmvDtsHd{133}, kHdmvDtsHdMaster{134}, kHdmvSecondaryDts{162};
// These numbers overlap with those above: 128 is LPCM or video, 130 is DTS or subtitles, and 134
// is DTS-HD Master or cues. A value can therefore be read only once the flavour of the transport
// stream has been looked at.
constexpr StreamType kCableVideo{128}, kCableSubtitles{130}, kCableCues{134};
constexpr StreamType kEncryptedAc3{193}, kEncryptedEac3{194}, kEncryptedAac{207}, kEncryptedH264{219};

// The defaults make a partial initializer meaningful: naming the class alone leaves the format
// open and the section flag off.
struct Codes {
    StreamClass stream_class = StreamClass::other;
    FormatCode format = FormatCode::unknown;
    bool section_stream = false;
};

constexpr Codes kUnknown{};
// Differs from kUnknown in that map_pmt_stream_type does not try the stream type any more.
constexpr Codes kUnsupported{StreamClass::other, FormatCode::unsupported};
constexpr Codes kSections{StreamClass::other, FormatCode::unsupported, true};
constexpr Codes kCues{StreamClass::scte35, FormatCode::scte35, true};
// The class is certain but the format is not, since several stream types share this answer. kAudio
// works alike.
constexpr Codes kVideo{StreamClass::video};
constexpr Codes kMpeg2Video{StreamClass::video, FormatCode::mpeg2_video};
constexpr Codes kHevc{StreamClass::hevc, FormatCode::hevc};
constexpr Codes kVc1{StreamClass::vc1, FormatCode::vc1};
constexpr Codes kAudio{StreamClass::audio};
constexpr Codes kAc3{StreamClass::ac3, FormatCode::ac3};
constexpr Codes kEac3{StreamClass::ac3, FormatCode::eac3};
constexpr Codes kDts{StreamClass::dts, FormatCode::dts};
constexpr Codes kAes3{StreamClass::aes3};
constexpr Codes kDvdPcm{StreamClass::lpcm, FormatCode::dvd_lpcm};
constexpr Codes kHdmvPcm{StreamClass::lpcm, FormatCode::hdmv_lpcm};

void apply(Codes codes, stream_struct& stream) {
    // All three fields are overwritten, so nothing of an earlier classification remains.
    stream.stream_class = codes.stream_class;
    stream.format_code = codes.format;
    stream.section_stream = codes.section_stream;
}

/// What a descriptor says that a stream is: by its tag, or by the format identifier that it registers.
struct Rule {
    // Leaves the identifier at 0, so that such a rule matches a descriptor of its tag only if
    // registration() gives 0 for it. The exception is dvd_audio, which matches() treats apart.
    constexpr Rule(DescriptorTag by_tag, Codes result) : tag(by_tag), codes(result) {}
    // The tag stays at its default, registration, and the name is compared as a four-character
    // code.
    constexpr Rule(std::string_view name, Codes result) : identifier(fourcc(name)), codes(result) {}

    bool matches(const Descriptor& descriptor) const {
        // The tag is not enough here: the descriptor itself has to say that it describes DVD LPCM.
        if (tag == DescriptorTag::dvd_audio) return descriptor.is_dvd_lpcm();
        return descriptor.tag == tag && descriptor.registration() == identifier;
    }

    DescriptorTag tag = DescriptorTag::registration;
    uint32_t identifier = 0;
    Codes codes;
};

/// The first descriptor that a rule matches decides.
Codes by_descriptors(const stream_struct& stream, std::initializer_list<Rule> rules, Codes otherwise = kUnsupported) {
    // The stream's descriptors form the outer loop, so their order counts before that of the
    // rules. If an AC-3 descriptor comes ahead of a "BSSD" registration, the answer is AC-3, even
    // where the rule for "BSSD" is listed first.
    for (const Descriptor& descriptor : descriptors_of(stream.descriptors.bytes()))
        for (const Rule& rule : rules)
            if (rule.matches(descriptor)) return rule.codes;
    return otherwise;
}

bool has_private_data_indicator(const stream_struct& stream) {
    // A stream type takes its own identifier and those that follow it here.
    constexpr std::pair<StreamType, uint32_t> kIndicators[] = {{kEncryptedH264, fourcc("zavc")},
                                                               {kEncryptedAac, fourcc("aacd")},
                                                               {kEncryptedAc3, fourcc("ac3d")},
                                                               {kEncryptedEac3, fourcc("ec3d")}};
    const auto* const end = std::end(kIndicators);
    // For a stream type that is not in the table this is the end, which leaves nothing to search
    // below, and the answer is false. For kEncryptedAc3 the search covers "ac3d" and "ec3d", but
    // neither "zavc" nor "aacd". Reordering the table would change what each type accepts.
    const auto* const own =
        std::find_if(kIndicators, end, [&](const auto& entry) { return entry.first == stream.stream_type; });
    for (const Descriptor& descriptor : descriptors_of(stream.descriptors.bytes())) {
        // The indicator is compared as one 32-bit word, so a body of any other length is passed
        // over and the search goes on.
        if (descriptor.tag != DescriptorTag::private_data_indicator || descriptor.body.size() != 4) continue;
        const uint32_t indicator = container::first_word(descriptor.body);
        if (std::any_of(own, end, [&](const auto& entry) { return entry.second == indicator; })) return true;
    }
    return false;
}

bool is_mpeg_video_type(StreamType type) {
    using enum StreamType;
    return is_one_of(type, mpeg1_video, mpeg2_video, mpeg4_video, h264);
}

bool is_mpeg_audio_type(StreamType type) {
    using enum StreamType;
    return is_one_of(type, mpeg1_audio, mpeg2_audio, aac_adts, aac_latm);
}

bool is_eac3_type(StreamType type) {
    return is_one_of(type, StreamType::hdmv_eac3, StreamType::atsc_eac3, StreamType::hdmv_secondary_eac3);
}

/// The stream types that mean the same in every transport stream.
std::optional<Codes> standard_ts_codes(const stream_struct& stream) {
    // An empty result means that the type has no common meaning, and sends ts_codes on to the
    // flavour. Any answer given here, even an unsupported one, ends the classification.
    if (is_mpeg_video_type(stream.stream_type)) return kVideo;
    if (is_mpeg_audio_type(stream.stream_type)) return kAudio;
    switch (stream.stream_type) {
        case StreamType::mvc: return kVideo;
        case StreamType::private_sections: return kSections;
        case StreamType::jpeg2000: return Codes{StreamClass::jpeg2000, FormatCode::jpeg2000};
        // Unlike kHevc, this leaves the format open, to be settled later. A private stream with an
        // "HEVC" registration gets kHevc instead, because its stream type could not tell the
        // format afterwards.
        case StreamType::hevc: return Codes{StreamClass::hevc};
        case StreamType::ac3: return kAc3;
        // The type says nothing about the content, so the descriptors decide. Without a match the
        // stream is unsupported, not unknown.
        case StreamType::private_pes:
            return by_descriptors(stream, {{"EAC3", kEac3},
                                           {"HEVC", kHevc},
                                           {"AC-3", kAc3},
                                           {"BSSD", kAes3},
                                           {"HDMV", kHdmvPcm},
                                           {DescriptorTag::mpeg4_audio, kAudio},
                                           {DescriptorTag::ac3, kAc3},
                                           {DescriptorTag::enhanced_ac3, kEac3}});
        default: return std::nullopt;
    }
}

Codes hdmv_codes(StreamType type) {
    if (type == kHdmvLpcm) return kHdmvPcm;
    // All the DTS variants share one answer, so the difference between them is lost from here on.
    if (is_one_of(type, kHdmvDts, kHdmvDtsHd, kHdmvDtsHdMaster, kHdmvSecondaryDts)) return kDts;
    if (is_one_of(type, StreamType::hdmv_eac3, StreamType::hdmv_secondary_eac3)) return kEac3;
    return type == StreamType::vc1 ? kVc1 : kUnknown;
}

Codes atsc_codes(StreamType type) {
    if (type == kCableVideo) return kMpeg2Video;
    if (type == StreamType::atsc_eac3) return kEac3;
    return type == StreamType::vc1 ? kVc1 : kUnknown;
}

Codes unregistered_codes(const stream_struct& stream) {
    const StreamType type = stream.stream_type;
    if (type == kCableVideo) return kMpeg2Video;
    if (type == kCableSubtitles) return kSections;
    // The stream type has already said E-AC-3, so an "AC-3" registration is taken as E-AC-3 too.
    // With none of the three names the stream is unsupported.
    if (is_eac3_type(type)) return by_descriptors(stream, {{"EAC3", kEac3}, {"HEVC", kHevc}, {"AC-3", kEac3}});
    // Only the four types in the table of has_private_data_indicator get past this line. That is
    // why the last return can take whatever is left as video: it can only be kEncryptedH264.
    if (!has_private_data_indicator(stream)) return kUnknown;
    if (type == kEncryptedAc3) return kAc3;
    if (type == kEncryptedEac3) return kEac3;
    return type == kEncryptedAac ? kAudio : kVideo;
}

Codes ts_codes(const stream_struct& stream, TsFlavour ts_flavour, bool has_cuei_registration) {
    // The common types come first, so a flavour cannot give them another meaning.
    if (const std::optional<Codes> codes = standard_ts_codes(stream)) return *codes;
    // Type 134 means cues only if the program also registers "CUEI". In an HDMV stream it remains
    // DTS-HD Master even then, since that case does not look at this flag.
    const bool has_cues = has_cuei_registration && stream.stream_type == kCableCues;
    switch (ts_flavour) {
        case TsFlavour::hdmv: return hdmv_codes(stream.stream_type);
        case TsFlavour::atsc: return has_cues ? kCues : atsc_codes(stream.stream_type);
        case TsFlavour::none: return has_cues ? kCues : unregistered_codes(stream);
        default: return kUnknown;
    }
}

/// SCTE 35 8.2 and 8.3.
void read_cue_descriptors(stream_struct& stream) {
    constexpr uint8_t kAllCommands = 1;
    // Set before the loop, so that a cue identifier descriptor can replace it. Streams of other
    // classes get no default, but take the descriptor's value if they have one.
    if (stream.stream_class == StreamClass::scte35) stream.cue_stream_type = kAllCommands;
    for (const Descriptor& descriptor : descriptors_of(stream.descriptors.bytes())) {
        // Both fields come from the first byte of the body, which an empty one does not have. If a
        // tag is repeated, the last descriptor with a body wins.
        if (descriptor.body.empty()) continue;
        if (descriptor.tag == DescriptorTag::stream_identifier) stream.component_tag = descriptor.body[0];
        if (descriptor.tag == DescriptorTag::cue_identifier) stream.cue_stream_type = descriptor.body[0];
    }
}

Codes psm_codes(const stream_struct& stream) {
    const StreamType type = stream.stream_type;
    if (is_mpeg_video_type(type)) return kVideo;
    if (is_mpeg_audio_type(type)) return kAudio;
    // The format stays unknown here, whereas the same type in a transport stream gets the AC-3
    // format at once.
    if (type == StreamType::ac3) return {StreamClass::ac3};
    if (is_eac3_type(type)) return by_descriptors(stream, {{"AC-3", kEac3}, {DescriptorTag::enhanced_ac3, kEac3}});
    // Without a "VC-1" registration the answer is unknown, in place of the unsupported that
    // by_descriptors gives by default.
    if (type == StreamType::vc1) return by_descriptors(stream, {{"VC-1", kVc1}}, kUnknown);
    if (type != StreamType::private_pes) return kUnknown;
    return by_descriptors(stream, {{"AC-3", kAc3},
                                   {"BSSD", kAes3},
                                   {DescriptorTag::mpeg4_audio, kAudio},
                                   {DescriptorTag::ac3, kAc3},
                                   {DescriptorTag::enhanced_ac3, kEac3},
                                   {DescriptorTag::dvd_audio, kDvdPcm}});
}

FormatCode format_of_stream_type(StreamType type) {
    switch (type) {
        case StreamType::mpeg1_video: return FormatCode::mpeg1_video;
        case StreamType::mpeg2_video: return FormatCode::mpeg2_video;
        case StreamType::mpeg1_audio: return FormatCode::mpeg1_audio;
        case StreamType::mpeg2_audio: return FormatCode::mpeg2_audio;
        case StreamType::aac_adts: return FormatCode::aac_adts;
        case StreamType::mpeg4_video: return FormatCode::mpeg4_video;
        case StreamType::aac_latm: return FormatCode::aac_latm;
        case StreamType::h264: return FormatCode::h264;
        case StreamType::mvc: return FormatCode::h264_mvc;
        case StreamType::jpeg2000: return FormatCode::jpeg2000;
        case StreamType::hevc: return FormatCode::hevc;
        case StreamType::ac3: return FormatCode::ac3;
        default: return FormatCode::unsupported;
    }
}

}  // namespace

void classify_ts_stream(const container::FoundProgram& program, stream_struct& stream) {
    const std::vector<uint32_t>& names = program.registrations;
    const bool has_cuei_registration = std::find(names.begin(), names.end(), fourcc("CUEI")) != names.end();
    // Has to come before the cue descriptors are read, since these look at the new stream class.
    // They are read for every stream of a program that registers "CUEI", as other streams can
    // carry component tags too.
    apply(ts_codes(stream, program.ts_flavour, has_cuei_registration), stream);
    if (has_cuei_registration) read_cue_descriptors(stream);
}

void classify_psm_stream(stream_struct& stream) {
    apply(psm_codes(stream), stream);
}

FormatCode format_of_scanned_stream(StreamClass stream_class) {
    switch (stream_class) {
        case StreamClass::other: return FormatCode::unsupported;
        case StreamClass::ac3: return FormatCode::ac3;
        case StreamClass::lpcm: return FormatCode::dvd_lpcm;
        case StreamClass::subpicture: return FormatCode::dvd_subpicture;
        case StreamClass::dts: return FormatCode::dts;
        case StreamClass::dvd_audio_mode_7: return FormatCode::dvd_audio_mode_7;
        // Reached by classes that do not settle the format, such as video and audio, so it is left
        // open.
        default: return FormatCode::unknown;
    }
}

StreamClass class_of_elementary_format(FormatCode format) {
    if (format == FormatCode::hevc) return StreamClass::hevc;
    if (format == FormatCode::vc1) return StreamClass::vc1;
    if (common::is_ac3_family(format)) return StreamClass::ac3;
    // Whatever is neither video nor one of the formats above counts as audio, including a format
    // of unknown.
    return common::is_video(format) ? StreamClass::video : StreamClass::audio;
}

void map_pmt_stream_type(stream_struct& stream) {
    // A format that the descriptors have settled is left alone. For instance, a type mpeg2_video
    // classified as kVideo arrives here as unknown and becomes mpeg2_video if the stream is
    // readable.
    if (stream.format_code == FormatCode::unknown) {
        const FormatCode format = format_of_stream_type(stream.stream_type);
        // The kind is set before is_readable() is asked, and it stays even when the format then
        // becomes unsupported.
        if (common::is_video(format)) stream.kind = MediaKind::video;
        if (common::is_audio(format)) stream.kind = MediaKind::audio;
        stream.format_code = stream.is_readable() ? format : FormatCode::unsupported;
    }
    // Stands outside the branch above to cover streams that were unsupported from the start as
    // well. Other codes leave the detailed format untouched.
    if (stream.format_code == FormatCode::unsupported) stream.format.format = FormatCode::unsupported;
}

bool is_pes_probed(const stream_struct& stream, TsFlavour ts_flavour) {
    using enum StreamType;
    const StreamType type = stream.stream_type;
    if (is_one_of(type, mpeg1_video, mpeg2_video, mpeg1_audio, mpeg2_audio, private_pes, aac_adts, h264, mvc, ac3))
        return true;
    // hdmv_codes gives class other for types that it does not know, so this takes the known HDMV
    // types except LPCM. Type 130 is thus probed in an HDMV stream, but not in one without a
    // flavour.
    if (ts_flavour == TsFlavour::hdmv && type != kHdmvLpcm && hdmv_codes(type).stream_class != StreamClass::other)
        return true;
    return (ts_flavour == TsFlavour::atsc && is_one_of(type, atsc_eac3, vc1)) || has_private_data_indicator(stream);
}

}  // namespace engine
