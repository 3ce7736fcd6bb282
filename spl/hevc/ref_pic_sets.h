#pragma once

#include "spl/base/bitstream_reader.h"

namespace SPL_HEVC {

/// Steps over num_short_term_ref_pic_sets and the sets of a sequence parameter set (ITU-T H.265 7.3.7).
void SkipShortTermRefPicSets(SPL::BitstreamReader& reader);

}  // namespace SPL_HEVC
