#include "engine/open/frame_rate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace engine {
namespace {

/// The units' PES time stamps in the order of presentation, each once. The times that a consumer gives the units
/// between them follow from the rate in question.
std::vector<int64_t> presentation_times(const UnitQueue& units) {
    std::vector<int64_t> times;
    for (const au_struct& unit : units)
        if (unit.has_pes_pts) times.push_back(unit.pts);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

/// How many pictures the stream decodes from its first unit with a time stamp to its last, both included. None where
/// a stamp repeats or falls back further than pictures are reordered, as where the clock starts over: the pictures
/// then fill more than the span of the stamps.
size_t pictures_among_stamps(const UnitQueue& units) {
    constexpr int64_t kMaxReordering = common::kTicksPerSecond;
    std::vector<int64_t> stamps;
    int64_t latest = 0;
    size_t first = units.size();
    size_t last = 0;
    for (size_t at = 0; at < units.size(); ++at) {
        if (!units[at].has_pes_pts) continue;
        const int64_t stamp = units[at].pts;
        if (!stamps.empty() && common::clock_step(stamp, latest) > kMaxReordering) return 0;
        if (stamps.empty() || common::clock_step(stamp, latest) < 0) latest = stamp;
        stamps.push_back(stamp);
        first = std::min(first, at);
        last = at;
    }
    std::sort(stamps.begin(), stamps.end());
    if (std::adjacent_find(stamps.begin(), stamps.end()) != stamps.end()) return 0;
    return first < units.size() ? last - first + 1 : 0;
}

/// A picture with a PES time stamp: the frames that the stream's units before it fill, in the order of decoding, and
/// its time from the first stamp on, over a wrap of the clock too.
struct Stamp {
    double decoded;
    double time;
};

/// The frames that a picture fills: one, or one and a half or more where its fields are repeated, as the video
/// consumers time them.
double frames_of(const au_struct& unit) {
    if (!unit.has(AU_REPEAT_FIELD)) return 1;
    if (!unit.has(AU_PROGRESSIVE)) return 1.5;
    return unit.has(AU_TOP_FIELD_FIRST) ? 3 : 2;
}

std::vector<Stamp> stamps_in_decoding_order(const UnitQueue& units) {
    std::vector<Stamp> stamps;
    int64_t first = 0;
    double decoded = 0;
    for (const au_struct& unit : units) {
        if (unit.has_pes_pts) {
            if (stamps.empty()) first = unit.pts;
            stamps.push_back({decoded, static_cast<double>(common::clock_step(first, unit.pts))});
        }
        decoded += frames_of(unit);
    }
    return stamps;
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

/// A first period that neither reordering nor jitter nor a jump of the clock throws far: the median of the steps
/// over a stretch of pictures long enough that reordering moves a picture by a fraction of it only.
std::optional<double> rough_period(const std::vector<Stamp>& stamps) {
    constexpr double kStretch = 16;
    std::vector<double> periods;
    for (size_t at = 0, later = 0; at < stamps.size(); ++at) {
        later = std::max(later, at + 1);
        while (later < stamps.size() && stamps[later].decoded - stamps[at].decoded < kStretch) ++later;
        if (later == stamps.size()) break;
        periods.push_back((stamps[later].time - stamps[at].time) / (stamps[later].decoded - stamps[at].decoded));
    }
    if (periods.empty()) return std::nullopt;
    return median(std::move(periods));
}

/// The period that a stream's time stamps bear out, and how far off it may be.
struct MeasuredPeriod {
    double period;
    double uncertainty;
    /// The frames that the stamps span.
    double frames;
};

using Stretch = std::vector<Stamp>;

/// Splits the stamps where the clock jumps. Reordering moves a picture's time some frames off the line of the rough
/// period; a jump, or a restart of the clock, moves every time after it.
std::vector<Stretch> split_at_jumps(const std::vector<Stamp>& stamps, double rough) {
    constexpr size_t kNeighbours = 9;
    const double jump = std::max(common::kTicksPerSecond / 4.0, 4 * rough);
    std::vector<Stretch> stretches(1);
    std::vector<double> recent;
    for (const Stamp& stamp : stamps) {
        const double off = stamp.time - stamp.decoded * rough;
        if (!recent.empty() && std::abs(off - median(recent)) > jump) {
            stretches.emplace_back();
            recent.clear();
        }
        stretches.back().push_back(stamp);
        recent.push_back(off);
        if (recent.size() > kNeighbours) recent.erase(recent.begin());
    }
    std::erase_if(stretches, [](const Stretch& stretch) { return stretch.size() < 3; });
    return stretches;
}

/// A line through points of each stretch, with a slope that all share and an offset for each.
class LineFit {
public:
    void begin_stretch() { points_.emplace_back(); }
    void add(double x, double y) { points_.back().push_back({x, y}); }

    /// The slope, and the offset of each stretch; none where the points do not tell one.
    std::optional<MeasuredPeriod> fit(std::vector<double>& offsets) const {
        double across = 0;
        double along = 0;
        double frames = 0;
        size_t count = 0;
        offsets.clear();
        for (const auto& stretch : points_) {
            const auto [x, y] = means(stretch);
            for (const auto& [px, py] : stretch) {
                across += (px - x) * (px - x);
                along += (px - x) * (py - y);
            }
            if (!stretch.empty()) frames += stretch.back()[0] - stretch.front()[0];
            count += stretch.size();
        }
        const size_t lines = points_.size();
        if (across <= 0 || count <= 2 * lines) return std::nullopt;
        const double slope = along / across;
        double squares = 0;
        for (const auto& stretch : points_) {
            const auto [x, y] = means(stretch);
            offsets.push_back(y - slope * x);
            for (const auto& [px, py] : stretch) squares += std::pow(py - offsets.back() - slope * px, 2);
        }
        const double spread = squares / static_cast<double>(count - 2 * lines);
        return MeasuredPeriod{slope, std::sqrt(spread / across), frames};
    }

private:
    static std::array<double, 2> means(const std::vector<std::array<double, 2>>& stretch) {
        std::array<double, 2> sum{};
        for (const auto& [x, y] : stretch) sum = {sum[0] + x, sum[1] + y};
        const auto count = static_cast<double>(std::max<size_t>(stretch.size(), 1));
        return {sum[0] / count, sum[1] / count};
    }

    std::vector<std::vector<std::array<double, 2>>> points_;
};

/// The period of the stamps in the order of presentation: each stamp is put on the frame of the grid that it lies
/// nearest to, and a line through them gives the period. The reach grows as the period becomes sure enough to
/// count the frames further on. Where fields are repeated, pictures begin on half frames too.
std::optional<MeasuredPeriod> fit_frame_grid(std::vector<Stretch> stretches, double period, double step) {
    constexpr double kFirstReach = 32;
    constexpr double kGrowth = 4;
    // Far more frames than a head scan reads.
    constexpr double kLastReach = 1e9;
    double widest = 0;
    for (Stretch& stretch : stretches) {
        std::ranges::sort(stretch, {}, &Stamp::time);
        widest = std::max(widest, stretch.back().time - stretch.front().time);
    }
    std::vector<double> offsets;
    for (const Stretch& stretch : stretches) offsets.push_back(stretch.front().time);
    std::optional<MeasuredPeriod> measured;
    // Each reach is fitted twice: the second time from the first fit's line, not from the first stamp.
    for (double reach = kFirstReach; reach < kLastReach; reach *= kGrowth) {
        for (int pass = 0; pass < 2; ++pass) {
            LineFit fit;
            for (size_t at = 0; at < stretches.size(); ++at) {
                fit.begin_stretch();
                for (const Stamp& stamp : stretches[at]) {
                    const double frame = std::round((stamp.time - offsets[at]) / period / step) * step;
                    if (frame <= reach) fit.add(frame, stamp.time);
                }
            }
            std::vector<double> fitted;
            const std::optional<MeasuredPeriod> better = fit.fit(fitted);
            if (!better || better->period <= 0) return measured;
            measured = better;
            period = better->period;
            offsets = std::move(fitted);
        }
        if (reach * period > widest) break;
    }
    return measured;
}

/// The period that the stamps bear out. A line through the stamps against the pictures decoded before them gives a
/// first period, which a picture shown some frames from its place in the order of decoding moves by little. The
/// stamps, in the order of presentation on a grid of that period, then give the period: every stamp counts, so that
/// where one picture has its stamp a little early and the next a little late, they average out. A jump, or a restart
/// of the clock, only begins a stretch with a time of its own.
std::optional<MeasuredPeriod> measure_period(const UnitQueue& units) {
    const std::vector<Stamp> stamps = stamps_in_decoding_order(units);
    const std::optional<double> rough = rough_period(stamps);
    if (!rough || *rough <= 0) return std::nullopt;
    const std::vector<Stretch> stretches = split_at_jumps(stamps, *rough);
    LineFit decoding;
    for (const Stretch& stretch : stretches) {
        decoding.begin_stretch();
        for (const Stamp& stamp : stretch) decoding.add(stamp.decoded, stamp.time);
    }
    std::vector<double> offsets;
    const std::optional<MeasuredPeriod> first = decoding.fit(offsets);
    if (!first || first->period <= 0) return std::nullopt;
    bool repeats_fields = false;
    for (const au_struct& unit : units) repeats_fields |= frames_of(unit) != 1;
    return fit_frame_grid(stretches, first->period, repeats_fields ? 0.5 : 1);
}

/// Where the stamps span too few pictures for a line: their span in the order of presentation, over the frames that
/// it holds. Where each picture decoded from the first stamp to the last has a stamp of its own, those are the
/// pictures. Otherwise the median step tells how many frames each step holds; where stamps are sparse, the pictures
/// fill the span with more frames than the steps, and tell how many frames the median step holds.
std::optional<MeasuredPeriod> measure_steps(const UnitQueue& units) {
    constexpr double kSparse = 1.5;
    std::vector<double> times;
    for (const Stamp& stamp : stamps_in_decoding_order(units)) times.push_back(stamp.time);
    std::ranges::sort(times);
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < 2) return std::nullopt;
    std::vector<double> steps;
    for (size_t at = 1; at < times.size(); ++at) steps.push_back(times[at] - times[at - 1]);
    const double span = times.back() - times.front();
    const auto pictures = static_cast<double>(std::max<size_t>(pictures_among_stamps(units), 1) - 1);
    const double per_step = pictures * median(steps) / span;
    const double unit = median(steps) / (per_step >= kSparse ? std::round(per_step) : 1);
    const auto frames_of_step = [&](double step) { return std::max(1.0, std::round(step / unit)); };
    double frames = 0;
    for (const double step : steps) frames += frames_of_step(step);
    if (pictures == static_cast<double>(steps.size())) frames = pictures;
    const double period = span / frames;
    // Both ends of the span may lie as far off as the worst step.
    double spread = 0;
    for (const double step : steps) spread = std::max(spread, std::abs(step - frames_of_step(step) * period));
    return MeasuredPeriod{period, spread / frames, frames};
}

/// How far a time stamp may lie from the frame grid: 90 kHz stamps rounded to a millisecond, and some jitter.
double grid_tolerance(double period) {
    constexpr double kRounding = 2 * common::kTicksPerSecond / 1000.0;
    return std::max(kRounding, period / 8);
}

/// Whether every time lies a whole number of frame periods after the one before, and the units are enough to fill
/// every period between the first time and the last. Where the stamps are few, they need not be a frame apart.
bool is_on_frame_grid(const std::vector<int64_t>& times, size_t unit_count, double frame_rate) {
    const double period = common::period_of(frame_rate);
    for (size_t at = 1; at < times.size(); ++at) {
        const auto step = static_cast<double>(times[at] - times[at - 1]);
        const double periods = std::round(step / period);
        const double allowed = std::max(0.001 * step, grid_tolerance(period));
        if (periods < 1 || std::abs(step - periods * period) > allowed) return false;
    }
    return times.size() >= 2 && std::round(static_cast<double>(times.back() - times.front()) / period) < unit_count;
}

/// Whether a measured period agrees with a stated one: over the pictures measured, the two lines part by less than
/// a stamp may lie off the grid, or by less than the measurement may be off.
bool bears_out(const MeasuredPeriod& measured, double period) {
    constexpr double kDeviations = 3;
    const double apart = std::abs(measured.period - period);
    return apart * measured.frames <= grid_tolerance(period) || apart <= kDeviations * measured.uncertainty;
}

/// The measured rate, or the nearest rate of ISO/IEC 13818-2 table 6-4 that it bears out.
double table_rate_near(const MeasuredPeriod& measured) {
    constexpr double kTableRates[] = {24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
    double rate = common::kTicksPerSecond / measured.period;
    double nearest = INFINITY;
    for (const double table_rate : kTableRates) {
        const double period = common::period_of(table_rate);
        const double apart = std::abs(period - measured.period);
        if (apart < nearest && bears_out(measured, period)) std::tie(rate, nearest) = std::pair(table_rate, apart);
    }
    return rate;
}

}  // namespace

double rate_by_time_stamps(const UnitQueue& units, double stated) {
    if (stated > 0 && is_on_frame_grid(presentation_times(units), units.size(), stated)) return stated;
    std::optional<MeasuredPeriod> measured = measure_period(units);
    if (!measured) measured = measure_steps(units);
    if (!measured) return 0;
    return stated > 0 && bears_out(*measured, common::period_of(stated)) ? stated : table_rate_near(*measured);
}

}  // namespace engine
