// Supplemental enhancement information: ITU-T H.265 D.2.
#pragma once

#include <bitset>

#include "spl/hevc/parameter_sets.h"
#include "spl/nal/sei.h"

namespace SPL_HEVC {

struct hevc_buffering_period_t {
    struct InitialRemoval {
        uint32_t delay = 0;
        uint32_t offset = 0;
        uint32_t alt_delay = 0;
        uint32_t alt_offset = 0;
    };

    uint32_t bp_seq_parameter_set_id = 0;
    bool irap_cpb_params_present_flag = false;
    uint32_t cpb_delay_offset = 0;
    uint32_t dpb_delay_offset = 0;
    bool concatenation_flag = false;
    uint32_t au_cpb_removal_delay_delta_minus1 = 0;
    std::array<InitialRemoval, kMaxCpbCount> nal{};
    std::array<InitialRemoval, kMaxCpbCount> vcl{};
};

/// Read up to the decoding units.
struct PicTiming {
    uint32_t pic_struct = 0;
    uint32_t source_scan_type = 0;
    bool duplicate_flag = false;
    uint32_t au_cpb_removal_delay_minus1 = 0;
    uint32_t pic_dpb_output_delay = 0;
    uint32_t pic_dpb_output_du_delay = 0;
};

struct THEVCHdrSEI : THEVCHdrNU {
    bool Parse(common::Bytes unit, const ParameterSets& sets);
    /// A buffering period or picture timing counts only when its sequence parameter set is known.
    bool Has(SPL_NAL::SeiPayloadType type) const { return payload_types_[type]; }

    /// How many messages the unit holds, of any type.
    size_t message_count = 0;
    /// Outlasts its unit, since it names the sequence parameter set for the picture timing of later ones.
    hevc_buffering_period_t buffering_period;
    PicTiming pic_timing;

private:
    bool ParseMessage(uint32_t type, SPL::BitstreamReader& reader, const ParameterSets& sets);
    bool ParseBufferingPeriod(SPL::BitstreamReader& reader, const ParameterSets& sets);
    bool ParsePicTiming(SPL::BitstreamReader& reader, const ParameterSets& sets);

    std::bitset<256> payload_types_;
};

}  // namespace SPL_HEVC
