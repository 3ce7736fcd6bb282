// The core of DTS Coherent Acoustics: ETSI TS 102 114 clause 5.
#pragma once

#include "common/clock.h"
#include "spl/base/header.h"

namespace SPL_DTS {

constexpr size_t kSyncWordSize = 4;

/// The header of a core frame, in big-endian words of which all 16 bits or only the low 14 are used.
struct DTSHdr : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit);

    static bool IsSyncWord(const uint8_t* bytes) {
        const uint32_t word = common::read_be32(bytes);
        return word == kSyncWord || word == kSyncWord14Bit;
    }
    /// Whether two frames cannot be of one stream.
    static bool Differs(const DTSHdr& a, const DTSHdr& b);

    /// The bytes that the frame takes up in the stream.
    size_t GetFrameSize() const;
    uint32_t GetSampleCount() const { return (NBLKS + 1) * 32; }
    /// In ticks.
    double GetDuration() const { return common::period_of(sample_rate) * GetSampleCount(); }
    /// Without the low-frequency effects channel.
    uint32_t GetChannels() const;
    uint32_t GetBitsPerSample() const;

    bool is_14_bit = false;
    bool FTYPE = false;
    uint32_t deficit_samples = 0;
    bool CPF = false;
    uint32_t NBLKS = 0;
    uint32_t FSIZE = 0;
    uint32_t AMODE = 0;
    uint32_t sample_rate = 0;
    uint32_t bit_rate = 0;
    bool DYNF = false;
    bool TIMEF = false;
    bool AUXF = false;
    bool HDCD = false;
    uint32_t EXT_AUDIO_ID = 0;
    bool EXT_AUDIO = false;
    bool ASPF = false;
    uint32_t LFF = 0;
    bool HFLAG = false;
    bool FILTS = false;
    uint32_t VERNUM = 0;
    uint32_t CHIST = 0;
    uint32_t PCMR = 0;

private:
    static constexpr uint32_t kSyncWord = 0x7FFE8001;
    static constexpr uint32_t kSyncWord14Bit = 0x1FFFE800;

    bool ParseFields(common::Bytes header);
    uint32_t BitRateOf(uint32_t RATE) const;
};

}  // namespace SPL_DTS
