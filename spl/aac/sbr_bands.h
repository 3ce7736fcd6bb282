// The frequency band tables of SBR (ISO/IEC 14496-3 4.6.18.3), whose sizes say how many values a frame holds.
#pragma once

#include <cstdint>
#include <optional>

namespace SPL_AAC {

/// The defaults are those of a header without bs_header_extra_1.
struct SbrHeader {
    bool bs_amp_res = true;
    uint32_t bs_start_freq = 0;
    uint32_t bs_stop_freq = 0;
    uint32_t bs_xover_band = 0;
    uint32_t bs_freq_scale = 2;
    bool bs_alter_scale = true;
    uint32_t bs_noise_bands = 2;
};

/// N_high, N_low and N_Q; each is at least 1.
struct SbrBandCounts {
    uint32_t high;
    uint32_t low;
    uint32_t noise;

    bool operator==(const SbrBandCounts&) const = default;
};

/// Nothing when the header is not legal at that rate.
std::optional<SbrBandCounts> BuildSbrDerivedTables(const SbrHeader& header, uint32_t output_rate);

}  // namespace SPL_AAC
