#pragma once

#include "spl/aac/raw_block.h"

namespace SPL_AAC {

/// The header of an adts_frame (ISO/IEC 14496-3 1.A.2.2).
struct AACHdr : SPL::BaseHeaderSimple {
    /// Without the words of error protection.
    static constexpr size_t kSize = 7;

    /// `deep` waits for the whole frame and walks its first raw data block. That is costly, and the only way to learn
    /// of SBR, parametric stereo and the channels of configuration 0. None of them changes a frame's size or duration.
    bool Parse(common::Bytes unit, bool deep = false);

    static bool IsSyncWord(const uint8_t* bytes) { return bytes[0] == 0xFF && bytes[1] >= 0xF0; }
    /// Whether two frames cannot be of one stream.
    static bool Differs(const AACHdr& a, const AACHdr& b);
    /// Takes over what a later frame signals.
    void MergeFrame(const AACHdr& next);

    size_t GetFrameLength() const { return aac_frame_length; }
    /// In ticks.
    double GetDuration() const;

    // What a decoder puts out.
    uint32_t GetSampleRate() const { return sbr_present ? 2 * core_rate : core_rate; }
    uint32_t GetChannels() const { return ps_present && coded_channels == 1 ? 2 : coded_channels; }
    uint32_t GetSampleCount() const { return raw_data_blocks * kSamplesPerBlock * (sbr_present ? 2 : 1); }

    bool protection_absent = true;
    AudioObjectType object_type{};
    uint32_t sampling_frequency_index = 0;
    uint32_t channel_configuration = 0;
    uint32_t aac_frame_length = 0;
    uint32_t raw_data_blocks = 0;

    uint32_t core_rate = 0;
    /// 0 while unknown.
    uint32_t coded_channels = 0;
    bool sbr_present = false;
    bool ps_present = false;
    AACRaw raw;

private:
    void ReadFields(SPL::BitstreamReader& reader);
    size_t GetHeaderSize() const;
    size_t GetMaxFrameSize() const;
};

}  // namespace SPL_AAC
