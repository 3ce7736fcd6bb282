/*
 * Reads a LOAS frame from its sync word up to the first payload. The multiplex configuration, if
 * the frame brings one, is parsed before the payload lengths, because it says how each stream's
 * length is coded. A frame without one uses what an earlier frame left in the same object. Sample
 * rate, channels and duration all come from the first stream's configuration.
 */
#include "spl/aac/loas.h"

#include "common/clock.h"

namespace SPL_AAC {
namespace {

using SPL::BitstreamReader;

/// The values of frameLengthType.
enum : uint8_t {
    // ParseLayer stores the 3-bit field unchanged, so the order here gives the coded values 0 to 7
    // and must stay.
    variable_length,
    fixed_length,
    reserved_length,
    celp_two_rates,
    celp_fixed,
    celp_four_rates,
    hvxc_fixed,
    hvxc_four_rates,
};

// Two bits give the number of bytes less one, so a value has 8 to 32 bits.
uint32_t LatmGetValue(BitstreamReader& reader) {
    return reader.ReadBits(8 * (reader.ReadBits(2) + 1));
}

void SkipOtherDataLength(BitstreamReader& reader, bool audio_mux_version) {
    if (audio_mux_version) {
        LatmGetValue(reader);
        return;
    }
    // The flag before each byte tells whether another follows. The byte is skipped in the loop's
    // increment, so the last one is passed too: 1, byte, 0, byte makes 18 bits.
    for (bool other_data_len_esc = true; other_data_len_esc && reader.IsOk(); reader.SkipBits(8))
        other_data_len_esc = reader.ReadFlag();
}

// A variable length is a sum of bytes that goes on after each 255: 255, 255, 10 stands for 520 and
// takes three bytes. The fixed types have nothing to skip here.
void SkipSlotLength(BitstreamReader& reader, uint8_t frame_length_type) {
    constexpr uint32_t kLengthEscape = 255;
    switch (frame_length_type) {
        case variable_length:
            while (reader.ReadBits(8) == kLengthEscape && reader.IsOk()) continue;  // MuxSlotLengthBytes
            break;
        case celp_two_rates:
        case celp_four_rates:
        case hvxc_four_rates: reader.SkipBits(2); break;  // MuxSlotLengthCoded
        default: break;
    }
}

}  // namespace

bool AACLATMStreamMuxConfig::Parse(BitstreamReader& reader, uint64_t end) {
    audio_mux_version = reader.ReadFlag();
    if (audio_mux_version) {
        reader.Require(!reader.ReadFlag());  // audioMuxVersionA
        LatmGetValue(reader);                // taraBufferFullness
    }
    all_streams_same_time_framing = reader.ReadFlag();
    sub_frames = reader.ReadBits(6) + 1;
    // The object is used again for later frames, so the count must start afresh. The two loops
    // below add at most 16 * 8 = 128 streams, exactly the room in frame_length_type.
    streams = 0;
    for (uint32_t programs = reader.ReadBits(4) + 1; programs > 0 && reader.IsOk(); --programs)
        for (uint32_t layers = reader.ReadBits(3) + 1; layers > 0 && reader.IsOk(); --layers) ParseLayer(reader, end);
    if (reader.ReadFlag()) SkipOtherDataLength(reader, audio_mux_version);
    if (reader.ReadFlag()) reader.SkipBits(8);  // crcCheckSum
    return Conclude(reader);
}

void AACLATMStreamMuxConfig::ParseLayer(BitstreamReader& reader, uint64_t end) {
    // The first stream has nothing to share, so its flag is not in the bitstream; the short
    // circuit keeps it from being read.
    const bool use_same_config = streams > 0 && reader.ReadFlag();
    if (!use_same_config) ParseAudioSpecificConfig(reader, end);
    const auto type = static_cast<uint8_t>(reader.ReadBits(3));
    frame_length_type[streams++] = type;
    switch (type) {
        // A coreFrameOffset would follow only above a CELP layer, whose configuration is refused.
        case variable_length: reader.SkipBits(8); break;  // latmBufferFullness
        case fixed_length: reader.SkipBits(9); break;     // frameLength
        case reserved_length: reader.Require(false); break;
        case hvxc_fixed:
        case hvxc_four_rates: reader.SkipBits(1); break;  // HVXCframeLengthTableIndex
        default: reader.SkipBits(6); break;               // CELPframeLengthTableIndex
    }
}

void AACLATMStreamMuxConfig::ParseAudioSpecificConfig(BitstreamReader& reader, uint64_t end) {
    if (audio_mux_version) {
        const uint32_t asc_len = LatmGetValue(reader);
        // A stated length puts the end of the configuration here instead of at the end of the
        // frame.
        end = reader.BitPosition() + asc_len;
    }
    AACAudioSpecificConfig parsed;
    if (!parsed.Parse(reader, end)) return;
    if (audio_mux_version) reader.SkipBits(end - reader.BitPosition());  // fillBits
    // Configurations of later streams are parsed to get past them and then dropped.
    if (streams == 0) config = parsed;
}

bool AACPayloadLengthInfo::Parse(BitstreamReader& reader, const AACLATMStreamMuxConfig& mux) {
    if (mux.all_streams_same_time_framing) {
        for (const uint8_t type : std::span(mux.frame_length_type).first(mux.streams)) SkipSlotLength(reader, type);
        return Conclude(reader);
    }
    for (uint32_t chunks = reader.ReadBits(4) + 1; chunks > 0; --chunks) {
        const uint32_t stream = reader.ReadBits(4);
        // The index has 4 bits and may exceed the streams configured. Entries past mux.streams are
        // unset or left from an earlier configuration.
        if (!reader.Require(stream < mux.streams)) break;
        SkipSlotLength(reader, mux.frame_length_type[stream]);
        if (mux.frame_length_type[stream] == variable_length) reader.SkipBits(1);  // AuEndFlag
    }
    return Conclude(reader);
}

bool LOASAudioSyncStreamHdr::Parse(common::Bytes unit) {
    constexpr uint32_t kLengthMask = 0x1FFF;
    constexpr uint32_t kMinLength = 2;
    if (unit.size() < kSize) return Wait();
    // The low 13 bits of the second and third bytes; the upper three belong to the sync word.
    // Bytes 56 E1 23 give 0x123, or 291, and a frame length of 294.
    audio_mux_length_bytes = common::read_be16(&unit[1]) & kLengthMask;
    if (!IsSyncWord(unit.data()) || audio_mux_length_bytes < kMinLength) return Refuse();

    BitstreamReader reader(common::take(unit.subspan(kSize), audio_mux_length_bytes));
    // `end` counts from the byte after the 3-byte header, where this reader starts.
    if (!reader.ReadFlag()) mux.Parse(reader, 8 * uint64_t{audio_mux_length_bytes});  // useSameStreamMux
    // Refuses a frame that relies on an earlier configuration when no valid one has been parsed.
    if (reader.Require(mux.IsValid())) AACPayloadLengthInfo().Parse(reader, mux);
    // Running out of bits with the whole frame at hand means that its contents overrun the stated
    // length, so more data would not help.
    return reader.RanOut() && unit.size() >= GetFrameLength() ? Refuse() : Conclude(reader);
}

// A header that is not valid differs from everything, even from itself.
bool LOASAudioSyncStreamHdr::Differs(const LOASAudioSyncStreamHdr& a, const LOASAudioSyncStreamHdr& b) {
    return !a.IsValid() || !b.IsValid() || a.GetSampleRate() != b.GetSampleRate() || a.GetChannels() != b.GetChannels();
}

double LOASAudioSyncStreamHdr::GetDuration() const {
    return common::period_of(GetSampleRate()) * GetSampleCount();
}

}  // namespace SPL_AAC
