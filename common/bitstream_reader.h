#pragma once

#include <cstdint>

#include "common/bytes.h"

namespace common {

/// Reads bits, the most significant first. The first thing that goes wrong sticks: from then on every read yields 1
/// and consumes nothing, so that a header can read straight through and ask once at its end.
class BitstreamReader {
public:
    enum class Escaping : uint8_t {
        none,
        /// An emulation_prevention_three_byte (ITU-T H.264 7.4.1) is dropped.
        nal_unit,
    };

    explicit BitstreamReader(Bytes data, Escaping escaping = Escaping::none)
        : begin_(data.data()), next_(begin_), end_(begin_ + data.size()), escaping_(escaping) {}

    /// 0 to 32 bits.
    uint32_t PeekBits(unsigned count) {
        if (count > cached_ && !Refill(count)) return 1;
        return static_cast<uint32_t>(cache_ >> 32 >> (32 - count));
    }

    uint32_t ReadBits(unsigned count) {
        const uint32_t value = PeekBits(count);
        if (IsOk()) {
            cache_ <<= count;
            cached_ -= count;
        }
        return value;
    }

    uint32_t ReadBit() { return ReadBits(1); }
    bool ReadFlag() { return ReadBits(1) != 0; }
    void SkipBits(uint64_t count);
    void ByteAlign() { SkipBits(cached_ % 8); }

    /// The Exp-Golomb codes ue(v) and se(v) of ITU-T H.264 9.1. One of 32 or more leading zeros is illegal.
    uint32_t ReadUE();
    int32_t ReadSE();
    /// As above for a value with a legal range. After anything went wrong the result is 0, so it is safe as a count.
    uint32_t ReadUE(uint32_t max);
    int32_t ReadSE(int32_t min, int32_t max);

    /// Marks the syntax as illegal unless the condition holds. Answers IsOk.
    bool Require(bool condition) {
        if (!condition) Fail(Fault::illegal);
        return IsOk();
    }

    bool IsOk() const { return fault_ == Fault::none; }
    /// The data ended before anything in it was illegal.
    bool RanOut() const { return fault_ == Fault::ran_out; }

    /// Escapes that lie further ahead than the reader has looked are still counted.
    uint64_t BitsLeft() const { return cached_ + 8 * static_cast<uint64_t>(end_ - next_); }
    uint64_t BytesRead() const { return static_cast<uint64_t>(next_ - begin_); }
    /// The bits consumed, not counting escapes.
    uint64_t BitPosition() const { return 8 * (BytesRead() - escapes_) - cached_; }

private:
    enum class Fault : uint8_t { none, ran_out, illegal };

    bool Refill(unsigned needed);
    void Fail(Fault fault);

    const uint8_t* begin_;
    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t cache_ = 0;
    unsigned cached_ = 0;
    unsigned zero_run_ = 0;
    uint64_t escapes_ = 0;
    Escaping escaping_;
    Fault fault_ = Fault::none;
};

}  // namespace common
