// The LATM multiplex in the AudioSyncStream of LOAS (ISO/IEC 14496-3 1.7).
#pragma once

#include "spl/aac/audio_config.h"

namespace SPL_AAC {

struct AACLATMStreamMuxConfig : SPL::BaseHeaderSimple {
    /// 16 programs of 8 layers.
    static constexpr size_t kMaxStreams = 128;

    /// The frame ends at the bit position `end`.
    bool Parse(SPL::BitstreamReader& reader, uint64_t end);

    bool audio_mux_version = false;
    bool all_streams_same_time_framing = false;
    uint32_t sub_frames = 0;
    uint32_t streams = 0;
    std::array<uint8_t, kMaxStreams> frame_length_type{};
    /// Of the first stream, which stands for the multiplex.
    AACAudioSpecificConfig config;

private:
    void ParseLayer(SPL::BitstreamReader& reader, uint64_t end);
    void ParseAudioSpecificConfig(SPL::BitstreamReader& reader, uint64_t end);
};

struct AACPayloadLengthInfo : SPL::BaseHeaderSimple {
    bool Parse(SPL::BitstreamReader& reader, const AACLATMStreamMuxConfig& mux);
};

/// A frame up to its first payload. One object takes a stream's frames in order, since a frame may rely on the
/// configuration of an earlier one.
struct LOASAudioSyncStreamHdr : SPL::BaseHeaderSimple {
    /// The sync word and the length.
    static constexpr size_t kSize = 3;

    bool Parse(common::Bytes unit);

    static bool IsSyncWord(const uint8_t* bytes) { return bytes[0] == 0x56 && bytes[1] >= 0xE0; }
    /// Whether two frames cannot be of one stream.
    static bool Differs(const LOASAudioSyncStreamHdr& a, const LOASAudioSyncStreamHdr& b);

    size_t GetFrameLength() const { return kSize + audio_mux_length_bytes; }
    /// In ticks.
    double GetDuration() const;

    uint32_t GetSampleRate() const { return mux.config.sample_rate; }
    uint32_t GetChannels() const { return mux.config.specific.channels; }
    uint32_t GetSampleCount() const { return mux.sub_frames * mux.config.GetSamplesPerBlock(); }

    uint32_t audio_mux_length_bytes = 0;
    AACLATMStreamMuxConfig mux;
};

}  // namespace SPL_AAC
