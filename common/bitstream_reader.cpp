/*
 * Holds the slower paths of the bit reader. Refill alone moves bytes into the 64-bit cache and
 * drops escapes on the way. Fail empties both cache and input, so that later reads find nothing to
 * consume.
 */
#include "common/bitstream_reader.h"

#include <algorithm>
#include <bit>

namespace common {

void BitstreamReader::SkipBits(uint64_t count) {
    if (count > BitsLeft()) return Fail(Fault::ran_out);
    // Whole bytes can be jumped over only without escapes; otherwise each must pass through Refill
    // to be checked.
    if (escaping_ == Escaping::none && count > cached_) {
        count -= cached_;
        cache_ = cached_ = 0;
        next_ += count / 8;
        count %= 8;
    }
    while (count > 0 && IsOk()) {
        const auto step = static_cast<unsigned>(std::min<uint64_t>(count, 32));
        ReadBits(step);
        count -= step;
    }
}

uint32_t BitstreamReader::ReadUE() {
    constexpr unsigned kMaxLeadingZeros = 31;
    if (cached_ <= kMaxLeadingZeros) Refill(0);
    // Bits below the cached ones are zero too and must not count. For 00101 this gives 2, and the
    // next three bits, 101, make 5 and a result of 4.
    const unsigned zeros = std::min<unsigned>(std::countl_zero(cache_), cached_);
    if (!Require(zeros <= kMaxLeadingZeros)) return 0;
    ReadBits(zeros);
    const uint32_t code = ReadBits(zeros + 1);
    return code - 1;
}

int32_t BitstreamReader::ReadSE() {
    const int64_t code = ReadUE();
    // Codes 1, 2, 3 and 4 become 1, -1, 2 and -2.
    return static_cast<int32_t>(code % 2 != 0 ? (code + 1) / 2 : -code / 2);
}

uint32_t BitstreamReader::ReadUE(uint32_t max) {
    const uint32_t value = ReadUE();
    return Require(value <= max) ? value : 0;
}

int32_t BitstreamReader::ReadSE(int32_t min, int32_t max) {
    const int32_t value = ReadSE();
    return Require(value >= min && value <= max) ? value : 0;
}

bool BitstreamReader::Refill(unsigned needed) {
    while (cached_ <= 56 && next_ != end_) {
        const uint8_t byte = *next_++;
        if (escaping_ == Escaping::nal_unit && zero_run_ >= 2 && byte == 3) {
            zero_run_ = 0;
            ++escapes_;
            continue;
        }
        zero_run_ = byte == 0 ? zero_run_ + 1 : 0;
        cache_ |= uint64_t{byte} << (56 - cached_);
        cached_ += 8;
    }
    if (cached_ < needed) Fail(Fault::ran_out);
    return IsOk();
}

void BitstreamReader::Fail(Fault fault) {
    if (IsOk()) fault_ = fault;
    cache_ = cached_ = 0;
    next_ = end_;
}

}  // namespace common
