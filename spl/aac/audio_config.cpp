/*
 * Parses an AudioSpecificConfig and the GASpecificConfig inside it from one shared bit reader, so
 * the fields must be read in exactly this order. SBR and parametric stereo can be signalled at the
 * front, through the object type, or behind the specific part, through sync extensions. Failed
 * requirements gather in the reader, and Conclude settles the result at the end.
 */
#include "spl/aac/audio_config.h"

#include "spl/aac/program_config.h"

namespace SPL_AAC {
namespace {

using SPL::BitstreamReader;

AudioObjectType ReadObjectType(BitstreamReader& reader) {
    return static_cast<AudioObjectType>(reader.ReadBits(5));
}

uint32_t ReadSampleRate(BitstreamReader& reader) {
    constexpr uint32_t kIndexEscape = 15;
    const uint32_t index = reader.ReadBits(4);
    // The escape index is followed by the rate itself in 24 bits. A rate of 0 is refused either
    // way.
    const uint32_t rate = index == kIndexEscape ? reader.ReadBits(24) : GetAacSampleRate(index);
    reader.Require(rate != 0);
    return rate;
}

/// Steps over a syncExtensionType if it comes next, with room before `end` for the field that it announces.
bool TakeSyncExtension(BitstreamReader& reader, uint64_t end, uint32_t type, unsigned field_bits) {
    constexpr unsigned kTypeBits = 11;
    // Peeking leaves the bits unread if they are something else. For SBR, 11 + 5 = 16 bits must
    // remain before the end, for parametric stereo 11 + 1 = 12.
    if (reader.BitPosition() + kTypeBits + field_bits > end || reader.PeekBits(kTypeBits) != type) return false;
    reader.SkipBits(kTypeBits);
    return true;
}

}  // namespace

bool AACGASpecificConfig::Parse(BitstreamReader& reader, uint32_t channel_configuration, AudioObjectType object_type,
                                uint64_t origin) {
    constexpr uint32_t kSamplesPerShorterBlock = 960;
    samples_per_block = reader.ReadFlag() ? kSamplesPerShorterBlock : kSamplesPerBlock;  // frameLengthFlag
    if (reader.ReadFlag()) reader.SkipBits(14);                                          // coreCoderDelay
    const bool extension_flag = reader.ReadFlag();
    channels = GetAacChannels(channel_configuration);
    // The channel layout is in the bits only if the configuration gives no count. If that element
    // fails to parse, the count stays 0.
    if (AACProgramConfigElement pce; channels == 0 && pce.Parse(reader, origin)) channels = pce.channels;
    if (object_type == AudioObjectType::scalable) reader.SkipBits(3);  // layerNr
    if (extension_flag) reader.SkipBits(1);                            // extensionFlag3
    return Conclude(reader);
}

bool AACAudioSpecificConfig::Parse(BitstreamReader& reader, uint64_t end) {
    using enum AudioObjectType;
    const uint64_t origin = reader.BitPosition();
    object_type = ReadObjectType(reader);
    // Both rates start out equal; signalled SBR replaces only the output rate, for example 24000
    // for the core and 48000 put out.
    sample_rate = core_rate = ReadSampleRate(reader);
    const uint32_t channel_configuration = reader.ReadBits(4);
    ps_present = object_type == ps;
    sbr_present = object_type == sbr || ps_present;
    if (sbr_present) {
        sample_rate = ReadSampleRate(reader);
        // The first object type announced the extension, and this second one names the core.
        object_type = ReadObjectType(reader);
    }
    // Checks the core's type, so SBR announced inside SBR is refused.
    reader.Require(object_type >= main && object_type <= twin_vq && object_type != sbr);
    specific.Parse(reader, channel_configuration, object_type, origin);
    // Extensions count only if the front has not signalled SBR already.
    if (!sbr_present) ParseSyncExtension(reader, end);
    // The fields above are read without regard to the end, so an overrun is caught here.
    reader.Require(reader.BitPosition() <= end);
    return Conclude(reader);
}

/// The signalling that a decoder without SBR can overlook (ISO/IEC 14496-3 1.6.5.2).
void AACAudioSpecificConfig::ParseSyncExtension(BitstreamReader& reader, uint64_t end) {
    constexpr uint32_t kSbrExtension = 0x2B7;
    constexpr uint32_t kPsExtension = 0x548;
    if (!TakeSyncExtension(reader, end, kSbrExtension, 5) || ReadObjectType(reader) != AudioObjectType::sbr) return;
    sbr_present = reader.ReadFlag();
    // Without SBR no rate follows, and parametric stereo is not looked for.
    if (!sbr_present) return;
    sample_rate = ReadSampleRate(reader);
    if (TakeSyncExtension(reader, end, kPsExtension, 1)) ps_present = reader.ReadFlag();
}

}  // namespace SPL_AAC
