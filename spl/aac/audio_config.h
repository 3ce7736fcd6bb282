#pragma once

#include "spl/aac/tables.h"
#include "spl/base/header.h"

namespace SPL_AAC {

/// A GASpecificConfig (ISO/IEC 14496-3 4.4.1) of an object type without error resilience.
struct AACGASpecificConfig : SPL::BaseHeaderSimple {
    /// `origin` is the bit position of the AudioSpecificConfig.
    bool Parse(SPL::BitstreamReader& reader, uint32_t channel_configuration, AudioObjectType object_type,
               uint64_t origin);

    uint32_t samples_per_block = 0;
    uint32_t channels = 0;
};

/// An AudioSpecificConfig (ISO/IEC 14496-3 1.6.2.1). Only those object types are valid.
struct AACAudioSpecificConfig : SPL::BaseHeaderSimple {
    /// It reaches no further than the bit position `end`.
    bool Parse(SPL::BitstreamReader& reader, uint64_t end);

    /// At `sample_rate`. SBR may also run at the core's rate, and then adds none.
    uint32_t GetSamplesPerBlock() const { return specific.samples_per_block * (sample_rate > core_rate ? 2 : 1); }

    /// Of the core, also under SBR.
    AudioObjectType object_type{};
    uint32_t core_rate = 0;
    /// What a decoder puts out.
    uint32_t sample_rate = 0;
    bool sbr_present = false;
    bool ps_present = false;
    AACGASpecificConfig specific;

private:
    void ParseSyncExtension(SPL::BitstreamReader& reader, uint64_t end);
};

}  // namespace SPL_AAC
