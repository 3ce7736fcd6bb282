#include "spl/aac/sbr_bands.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "common/clock.h"
#include "spl/aac/sbr_tables.h"

namespace SPL_AAC {
namespace {

/// Of bands, in QMF subbands. Empty when there is no legal table.
using Widths = std::vector<int>;

constexpr int kSubbands = 64;

struct MasterTable {
    int k0 = 0;
    Widths widths;

    int Border(size_t band) const {
        return std::accumulate(widths.begin(), widths.begin() + static_cast<ptrdiff_t>(band), k0);
    }
};

double Octaves(int start, int end) {
    return std::log2(static_cast<double>(end) / start);
}

/// Divides a range geometrically, the narrowest band first.
Widths SbrBandWidths(int start, int end, int count) {
    Widths widths;
    for (int band = 1, border = start; band <= count; ++band) {
        widths.push_back(common::rounded<int>(start * std::exp2(Octaves(start, end) * band / count)) - border);
        border += widths.back();
    }
    std::sort(widths.begin(), widths.end());
    return widths;
}

Widths DivideRegion(int start, int end, double bands_per_octave) {
    return SbrBandWidths(start, end, 2 * common::rounded<int>(Octaves(start, end) * bands_per_octave / 2));
}

int StopBand(const SbrHeader& header, const SbrRateLimits& limits, int k0) {
    constexpr uint32_t kStopSteps = 13;
    if (header.bs_stop_freq > kStopSteps)
        return std::min(kSubbands, (header.bs_stop_freq == kStopSteps + 1 ? 2 : 3) * k0);
    const MasterTable steps{limits.stop_min, SbrBandWidths(limits.stop_min, kSubbands, kStopSteps)};
    return steps.Border(header.bs_stop_freq);
}

Widths DivideLinearly(const SbrHeader& header, int span) {
    const int width = header.bs_alter_scale ? 2 : 1;
    const int count = 2 * (header.bs_alter_scale ? (span + 2) / 4 : span / 2);
    if (count == 0) return {};
    Widths widths(static_cast<size_t>(count), width);
    int excess = count * width - span;
    for (auto band = widths.begin(); excess > 0; --excess) --*band++;
    for (auto band = widths.rbegin(); excess < 0; ++excess) ++*band++;
    return widths;
}

Widths DivideLogarithmically(const SbrHeader& header, int k0, int k2) {
    constexpr double kBandsPerOctave[] = {12, 10, 8};
    constexpr double kMaxSingleRegionRatio = 2.2449;
    constexpr double kWarp = 0.76904296875;
    const double density = kBandsPerOctave[header.bs_freq_scale - 1];
    const int k1 = k2 <= k0 * kMaxSingleRegionRatio ? k2 : 2 * k0;

    Widths lower = DivideRegion(k0, k1, density);
    if (lower.empty() || lower.front() == 0) return {};
    if (k1 == k2) return lower;

    Widths upper = DivideRegion(k1, k2, header.bs_alter_scale ? density * kWarp : density);
    if (upper.empty()) return {};
    if (upper.front() < lower.back()) {
        const int change = std::min(lower.back() - upper.front(), (upper.back() - upper.front()) / 2);
        upper.front() += change;
        upper.back() -= change;
        std::sort(upper.begin(), upper.end());
    }
    lower.insert(lower.end(), upper.begin(), upper.end());
    return lower;
}

MasterTable BuildSbrMasterTable(const SbrHeader& header, uint32_t output_rate) {
    const auto limits = std::find_if(kSbrRateLimits.begin(), kSbrRateLimits.end(),
                                     [&](const SbrRateLimits& row) { return row.output_rate == output_rate; });
    if (limits == kSbrRateLimits.end()) return {};
    const int k0 = limits->start_min + limits->start_offsets[header.bs_start_freq];
    const int k2 = StopBand(header, *limits, k0);
    if (k2 <= k0 || k2 - k0 > limits->max_span) return {};
    return {k0, header.bs_freq_scale == 0 ? DivideLinearly(header, k2 - k0) : DivideLogarithmically(header, k0, k2)};
}

}  // namespace

std::optional<SbrBandCounts> BuildSbrDerivedTables(const SbrHeader& header, uint32_t output_rate) {
    constexpr int kMaxCrossover = 32;
    constexpr uint32_t kMaxNoiseBands = 5;
    const MasterTable master = BuildSbrMasterTable(header, output_rate);
    if (header.bs_xover_band >= master.widths.size()) return std::nullopt;

    const int kx = master.Border(header.bs_xover_band);
    const int k2 = master.Border(master.widths.size());
    const auto high = static_cast<uint32_t>(master.widths.size() - header.bs_xover_band);
    const uint32_t noise = std::max(1U, common::rounded<uint32_t>(header.bs_noise_bands * Octaves(kx, k2)));
    if (kx > kMaxCrossover || kx >= k2 || noise > kMaxNoiseBands) return std::nullopt;
    return SbrBandCounts{.high = high, .low = (high + 1) / 2, .noise = noise};
}

}  // namespace SPL_AAC
