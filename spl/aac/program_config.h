#pragma once

#include "spl/base/header.h"

namespace SPL_AAC {

/// A program_config_element (ISO/IEC 14496-3 4.4.1.1).
struct AACProgramConfigElement : SPL::BaseHeaderSimple {
    /// Its byte alignment counts from the bit position `origin`.
    bool Parse(SPL::BitstreamReader& reader, uint64_t origin);

    /// Front, side, back and LFE together.
    uint32_t channels = 0;
};

}  // namespace SPL_AAC
