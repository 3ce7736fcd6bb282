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
        case FormatCode::mpeg1_audio:
        case FormatCode::mpeg2_audio: return {AttachMPEGAudio};
        case FormatCode::ac3:
        case FormatCode::eac3: return {AttachAC3};
        default: return {};
    }
}

Factories ByStreamType(StreamType stream_type) {
    switch (stream_type) {
        case StreamType::mpeg1_video:
        case StreamType::mpeg2_video: return {AttachMPEGVideo};
        case StreamType::mpeg1_audio:
        case StreamType::mpeg2_audio: return {AttachMPEGAudio};
        case StreamType::ac3:
        case StreamType::hdmv_eac3:
        case StreamType::atsc_eac3:
        case StreamType::hdmv_secondary_eac3: return {AttachAC3};
        default: return {};
    }
}

Factories ByStreamClass(StreamClass stream_class) {
    switch (stream_class) {
        case StreamClass::video: return {AttachMPEGVideo};
        case StreamClass::audio: return {AttachMPEGAudio};
        case StreamClass::ac3: return {AttachAC3};
        default: return {AttachBinary};
    }
}

Factories ChooseFactories(const parser_manager_settings_struct& settings, FormatCode format_code) {
    if (common::is_opaque(format_code)) return {AttachBinary};
    if (settings.stream_class == StreamClass::aes3) return {AttachAES3};
    if (common::is_pcm(format_code)) return {AttachLPCM};
    if (Factories factories = ByFormatCode(format_code); !factories.empty()) return factories;
    if (Factories factories = ByStreamType(settings.stream_type); !factories.empty()) return factories;
    return ByStreamClass(settings.stream_class);
}

}  // namespace

std::vector<Attachment> ChooseAttachments(const AttachContext& context, FormatCode format_code) {
    std::vector<Attachment> attachments;
    for (const auto factory : ChooseFactories(context.settings, format_code)) attachments.push_back(factory(context));
    return attachments;
}

}  // namespace parser_manager
