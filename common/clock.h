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
