#pragma once

#include "spl/aac/program_config.h"
#include "spl/aac/sbr.h"
#include "spl/aac/tables.h"

namespace SPL_AAC {

/// Walks a raw_data_block (ISO/IEC 14496-3 4.4.2.1) for what no ADTS header tells: the program configuration, SBR and
/// parametric stereo. One object takes a stream's blocks in order, since those need not be repeated in each.
class AACRaw : public SPL::BaseHeaderSimple {
public:
    /// `block` ends where its frame does, and the index is not a reserved one. A coupling channel or gain control ends
    /// the walk early, and the block counts as valid.
    bool ParseRawDataBlock(common::Bytes block, AudioObjectType object_type, uint32_t sampling_frequency_index);

    /// Of this block.
    bool sbr_present = false;
    bool ps_present = false;
    /// The last one seen.
    AACProgramConfigElement pce;

private:
    enum class Element : uint8_t { sce, cpe, cce, lfe, dse, pce, fil, end };

    void ParseFillElement(SPL::BitstreamReader& reader, Element previous, uint32_t core_rate);

    sbr_state_t sbr_;
};

}  // namespace SPL_AAC
