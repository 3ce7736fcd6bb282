#pragma once

#include "parser_manager/records.h"

namespace parser_manager {

/// Takes the rate of one buffer of a hypothetical reference decoder (ITU-T H.264 E.2.2, H.265 E.3.3).
template <typename Cpb>
void SetBitRate(init_struct& format, const Cpb& cpb, uint32_t bit_rate_scale) {
    constexpr uint64_t kMinBitRate = 1024;

    const uint64_t bit_rate = (uint64_t{cpb.bit_rate_value_minus1} + 1) << (6 + bit_rate_scale);
    if (bit_rate >= kMinBitRate) format.byte_rate = static_cast<uint32_t>(std::min<uint64_t>(bit_rate / 8, UINT32_MAX));
    format.constant_bit_rate = cpb.cbr_flag;
}

}  // namespace parser_manager
