/*
 * Turns sample aspect ratios, given by table index or in full, into display aspect ratios, with
 * 0:0 standing for unknown throughout.
 */
#include "parser_manager/attachment/aspect_ratio.h"

#include <iterator>
#include <numeric>

namespace parser_manager {

Ratio Reduce(uint64_t x, uint64_t y) {
    // The gcd of 0 and 0 is 0, so the floor of 1 prevents a division by zero and 0:0 comes back
    // unchanged.
    const uint64_t divisor = std::max<uint64_t>(std::gcd(x, y), 1);
    if (std::max(x, y) / divisor > UINT32_MAX) return {};
    return {static_cast<uint32_t>(x / divisor), static_cast<uint32_t>(y / divisor)};
}

Ratio ComputeDisplayAspectRatio(uint32_t width, uint32_t height, Ratio sample) {
    if (sample.x == 0 || sample.y == 0) return {};
    if (sample == Ratio{1, 1}) return sample;

    // Television pictures are 4:3 or 16:9 over 704 samples, whether or not they have 720.
    const auto is_television = [&](uint32_t lines) {
        return (height == lines && (width == 704 || width == 720)) || (height == lines / 2 && width == 352);
    };
    // Without these cases 720x576 with 12:11 samples would reduce to 15:11 instead of 4:3. The
    // half-size form, 352x288, is matched too.
    if (is_television(576) && sample == Ratio{12, 11}) return {4, 3};
    if (is_television(576) && sample == Ratio{16, 11}) return {16, 9};
    if (is_television(480) && sample == Ratio{10, 11}) return {4, 3};
    if (is_television(480) && sample == Ratio{40, 33}) return {16, 9};
    // Widened to 64 bits so that the products cannot overflow. For 1440x1080 with 4:3 samples,
    // 5760:3240 reduces to 16:9.
    return Reduce(uint64_t{width} * sample.x, uint64_t{height} * sample.y);
}

Ratio SampleAspectRatioOf(uint32_t index) {
    constexpr Ratio kRatios[] = {{0, 0},   {1, 1},    {12, 11}, {10, 11}, {16, 11}, {40, 33},
                                 {24, 11}, {20, 11},  {32, 11}, {80, 33}, {18, 11}, {15, 11},
                                 {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1}};
    return index < std::size(kRatios) ? kRatios[index] : Ratio{};
}

Ratio SampleAspectRatioOf(const SPL_NAL::VuiHead& vui) {
    // Passed on as coded, not reduced; a zero in either part is taken as unknown by
    // ComputeDisplayAspectRatio.
    if (vui.aspect_ratio_idc == SPL_NAL::VuiHead::kExtendedSar) return {vui.sar_width, vui.sar_height};
    return SampleAspectRatioOf(vui.aspect_ratio_idc);
}

}  // namespace parser_manager
