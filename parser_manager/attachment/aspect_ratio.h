#pragma once

#include "parser_manager/records.h"
#include "spl/nal/vui.h"

namespace parser_manager {

/// 0:0 is unknown.
struct Ratio {
    uint32_t x = 0;
    uint32_t y = 0;

    bool operator==(const Ratio&) const = default;
};

/// In lowest terms; unknown when those do not fit.
Ratio Reduce(uint64_t x, uint64_t y);

/// The shape of the picture from the shape of a sample, which is width:height. Square samples give 1:1.
Ratio ComputeDisplayAspectRatio(uint32_t width, uint32_t height, Ratio sample);

/// The sample aspect ratios of ITU-T H.264 table E-1, which other standards share; unknown for any other index.
Ratio SampleAspectRatioOf(uint32_t index);
/// What the VUI of H.264 or HEVC states, by that table or in full.
Ratio SampleAspectRatioOf(const SPL_NAL::VuiHead& vui);

inline void SetAspect(init_struct& format, Ratio display) {
    format.aspect_x = display.x;
    format.aspect_y = display.y;
}

}  // namespace parser_manager
