/*
 * Reads the general profile, tier and level, and steps over those of the sub-layers after checking
 * their profiles. General and sub-layer profiles share one 88-bit layout, so ParseProfile serves
 * both, and the sub-layer result is dropped once checked.
 */
#include "spl/hevc/profile_tier_level.h"

#include <array>

namespace SPL_HEVC {
namespace {

using SPL::BitstreamReader;

void ParseProfile(BitstreamReader& reader, hevc_profile_tier_level_t& profile) {
    reader.Require(reader.ReadBits(2) == 0);  // profile_space
    profile.general_tier_flag = reader.ReadFlag();
    const uint32_t idc = profile.general_profile_idc = reader.ReadBits(5);
    profile.general_profile_compatibility_flags = reader.ReadBits(32);
    profile.general_progressive_source_flag = reader.ReadFlag();
    profile.general_interlaced_source_flag = reader.ReadFlag();
    profile.general_non_packed_constraint_flag = reader.ReadFlag();
    profile.general_frame_only_constraint_flag = reader.ReadFlag();
    const uint32_t constraint_flags = reader.ReadBits(9);
    // The nine bits are kept for profiles 4 to 7 alone, but are read in any case to hold the
    // position.
    profile.general_constraint_flags = idc >= 4 && idc <= 7 ? constraint_flags : 0;
    reader.SkipBits(34);
    // The flag is read before idc is tested, so its bit is consumed for every profile.
    profile.general_inbld_flag = reader.ReadFlag() && idc >= 1 && idc <= 5;
}

void CheckSubLayerProfile(BitstreamReader& reader) {
    constexpr uint32_t kFirstFlag = 0x8000'0000;
    constexpr uint32_t kLaterProfiles = 0x0FFF'FFFF;

    hevc_profile_tier_level_t profile;
    ParseProfile(reader, profile);
    const uint32_t flags = profile.general_profile_compatibility_flags;
    // The first mask refuses flags 4 to 31, and the second wants the flag of the stated profile:
    // for profile 1 that is 0x4000'0000. Together they limit the profile to 0 to 3.
    reader.Require((flags & kLaterProfiles) == 0 && (flags & kFirstFlag >> profile.general_profile_idc) != 0);
}

}  // namespace

void ParseProfileTierLevel(BitstreamReader& reader, uint32_t max_sub_layers_minus1,
                           hevc_profile_tier_level_t& general) {
    ParseProfile(reader, general);
    general.general_level_idc = reader.ReadBits(8);
    if (max_sub_layers_minus1 == 0) return;

    // The flags of the sub-layers that do not exist are reserved bits.
    std::array<bool, kMaxSubLayers + 1> profile_present{};
    std::array<bool, kMaxSubLayers + 1> level_present{};
    // Eight pairs, or 16 bits, are coded here whatever the number of sub-layers.
    for (size_t i = 0; i <= kMaxSubLayers; ++i) {
        profile_present[i] = reader.ReadFlag();
        level_present[i] = reader.ReadFlag();
    }
    for (size_t i = 0; i < max_sub_layers_minus1; ++i) {
        if (profile_present[i]) CheckSubLayerProfile(reader);
        if (level_present[i]) reader.SkipBits(8);
    }
}

}  // namespace SPL_HEVC
