// Times are counted in ticks of the 27 MHz system clock; a negative time is unknown.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

namespace common {

constexpr int64_t kTicksPerSecond = 27'000'000;
/// Time stamps and the base of a clock reference count at 90 kHz.
constexpr int64_t kTicksPerTimestamp = 300;
/// Frame periods in format records and stream headers count in units of 100 ns.
constexpr int64_t kReferenceUnitsPerSecond = 10'000'000;

constexpr int64_t kNoTime = -1;

/// Time stamps count at 90 kHz in 33 bits, and then start again at 0 (ISO/IEC 13818-1 2.4.3.7): one turn of the clock
/// lasts this many ticks.
constexpr int64_t kClockRange = (int64_t{1} << 33) * kTicksPerTimestamp;

/// How far `later` lies after `earlier`, over a wrap of the clock too: within half a turn either way, and negative
/// where it lies before.
constexpr int64_t clock_step(int64_t earlier, int64_t later) {
    const int64_t step = ((later - earlier) % kClockRange + kClockRange) % kClockRange;
    return step < kClockRange / 2 ? step : step - kClockRange;
}

/// The time line of a play list or a DVD title may begin after a stream's first time stamps, which then lie before 0
/// and are times all the same. Only kNoTime stands for none.
constexpr bool is_time(int64_t time) {
    return time != kNoTime;
}
constexpr int64_t kNoPosition = -1;

/// Drops the fraction of a value that a stream's fields decide. A value out of range stops at a bound that leaves
/// 64-bit times room to be added and subtracted; one that is not a number gives 0.
template <std::integral T = int64_t>
constexpr T truncated(double value) {
    constexpr int kHeadroomBits = sizeof(T) == sizeof(int64_t) ? 4 : 0;
    constexpr T kMax = std::numeric_limits<T>::max() >> kHeadroomBits;
    constexpr T kMin = std::numeric_limits<T>::min() >> kHeadroomBits;
    if (value >= static_cast<double>(kMax)) return kMax;
    if (value > static_cast<double>(kMin)) return static_cast<T>(value);
    return value < 0 ? kMin : 0;
}

/// The nearest whole number to a value that is not negative, bounded as in `truncated`.
template <std::integral T = int64_t>
constexpr T rounded(double value) {
    return truncated<T>(value + 0.5);
}

/// How long each of `rate` things a second lasts, in ticks; 0 for an unknown rate.
constexpr double period_of(double rate) {
    return rate > 0 ? kTicksPerSecond / rate : 0;
}

}  // namespace common
