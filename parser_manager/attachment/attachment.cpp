/*
 * Chooses which format attachments may handle a stream and builds them. ChooseFactories goes from
 * the most specific knowledge to the least: the PES output setting, the format code, the stream
 * type and finally the stream class. The three lookup functions return factory lists, where an
 * empty one means that this key settles nothing and the next should be asked. ChooseAttachments
 * then calls the factories in list order with the same context.
 */
#include "parser_manager/attachment/attachment.h"

namespace parser_manager {
namespace {

using common::FormatCode;
using common::StreamClass;
using common::StreamType;
using Factories = std::vector<Attachment (*)(const AttachContext&)>;

Factories ByFormatCode(FormatCode format_code) {
    switch (format_code) {
        case FormatCode::mpeg1_video:
        case FormatCode::mpeg2_video: return {AttachMPEGVideo};
        case FormatCode::h264:
        case FormatCode::h264_dependent_view:
        case FormatCode::h264_mvc: return {AttachH264};
        case FormatCode::hevc: return {AttachHEVC};
        case FormatCode::mpeg4_video: return {AttachMPEG4};
        case FormatCode::h263: return {AttachH263};
        case FormatCode::vc1: return {AttachVC1};
        case FormatCode::jpeg2000: return {AttachJ2K};
        case FormatCode::mpeg1_audio:
        case FormatCode::mpeg2_audio: return {AttachMPEGAudio};
        case FormatCode::aac_latm:
        case FormatCode::aac_adts: return {AttachAAC};
        case FormatCode::dts: return {AttachDTS};
        case FormatCode::ac3:
        case FormatCode::eac3: return {AttachAC3};
        // Codes without an entry, such as an unknown format, give an empty list, which sends
        // ChooseFactories on to the stream type.
        default: return {};
    }
}

Factories ByStreamType(StreamType stream_type) {
    switch (stream_type) {
        case StreamType::mpeg1_video:
        case StreamType::mpeg2_video: return {AttachMPEGVideo};
        case StreamType::mpeg1_audio:
        case StreamType::mpeg2_audio: return {AttachMPEGAudio};
        case StreamType::h264:
        case StreamType::mvc: return {AttachH264};
        case StreamType::hevc: return {AttachHEVC};
        // This stream type does not tell MPEG-4 from H.263, so both are offered, MPEG-4 first.
        case StreamType::mpeg4_video: return {AttachMPEG4, AttachH263};
        case StreamType::jpeg2000: return {AttachJ2K};
        case StreamType::vc1: return {AttachVC1};
        case StreamType::aac_adts:
        case StreamType::aac_latm: return {AttachAAC};
        case StreamType::dts: return {AttachDTS};
        case StreamType::ac3:
        case StreamType::hdmv_eac3:
        case StreamType::atsc_eac3:
        case StreamType::hdmv_secondary_eac3: return {AttachAC3};
        default: return {};
    }
}

// The last resort, so unlike the two lookups above it never returns an empty list: a class without
// a parser of its own gets AttachBinary. The broad video and audio classes yield several
// candidates, and their order is kept in the result.
Factories ByStreamClass(StreamClass stream_class) {
    switch (stream_class) {
        case StreamClass::video: return {AttachMPEGVideo, AttachH264, AttachMPEG4, AttachH263};
        case StreamClass::hevc: return {AttachHEVC};
        case StreamClass::vc1: return {AttachVC1};
        case StreamClass::jpeg2000: return {AttachJ2K};
        case StreamClass::audio: return {AttachMPEGAudio, AttachAAC};
        case StreamClass::dts: return {AttachDTS};
        case StreamClass::ac3: return {AttachAC3};
        default: return {AttachBinary};
    }
}

// The order of the tests matters. PES output overrides whatever is known about the format. AES3
// has to come before the PCM test, because linear PCM in AES3 has a PCM code as well and would
// otherwise go to AttachLPCM.
Factories ChooseFactories(const parser_manager_settings_struct& settings, FormatCode format_code) {
    if (settings.pes_output) return {AttachPES};
    if (common::is_opaque(format_code)) return {AttachBinary};
    if (settings.stream_class == StreamClass::aes3) return {AttachAES3};
    if (common::is_pcm(format_code)) return {AttachLPCM};
    // A known format code outranks the stream type: with the code for H.264, a stream typed as
    // MPEG-2 video still gets AttachH264.
    if (Factories factories = ByFormatCode(format_code); !factories.empty()) return factories;
    if (Factories factories = ByStreamType(settings.stream_type); !factories.empty()) return factories;
    return ByStreamClass(settings.stream_class);
}

}  // namespace

// The result holds at least one attachment, since every path through ChooseFactories ends in a
// list that is not empty.
std::vector<Attachment> ChooseAttachments(const AttachContext& context, FormatCode format_code) {
    std::vector<Attachment> attachments;
    for (const auto factory : ChooseFactories(context.settings, format_code)) attachments.push_back(factory(context));
    return attachments;
}

}  // namespace parser_manager
