#pragma once

#include "spl/base/bitstream_reader.h"

namespace SPL_HEVC {

constexpr uint32_t kMaxSubLayers = 7;

/// The general part of profile_tier_level (ITU-T H.265 7.3.3).
struct hevc_profile_tier_level_t {
    bool general_tier_flag = false;
    uint32_t general_profile_idc = 0;
    /// Flag 0 is the most significant bit.
    uint32_t general_profile_compatibility_flags = 0;
    bool general_progressive_source_flag = false;
    bool general_interlaced_source_flag = false;
    bool general_non_packed_constraint_flag = false;
    bool general_frame_only_constraint_flag = false;
    /// The nine flags from general_max_12bit_constraint_flag down to general_lower_bit_rate_constraint_flag.
    uint32_t general_constraint_flags = 0;
    bool general_inbld_flag = false;
    uint32_t general_level_idc = 0;
};

/// `max_sub_layers_minus1` is below kMaxSubLayers. A sub-layer may state only the profiles of the first edition.
void ParseProfileTierLevel(SPL::BitstreamReader& reader, uint32_t max_sub_layers_minus1,
                           hevc_profile_tier_level_t& general);

}  // namespace SPL_HEVC
