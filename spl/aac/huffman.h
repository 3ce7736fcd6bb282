#pragma once

#include <algorithm>
#include <span>

#include "spl/base/bitstream_reader.h"

namespace SPL_AAC {

/// Consecutive codewords of one length.
struct CodeRun {
    uint8_t length;
    uint8_t count;
};

/// A complete prefix code, its codewords sorted as strings of bits. Their lengths then say all about them: the first
/// is all zeros, and each further one begins where the one before leaves off.
using HuffmanCode = std::span<const CodeRun>;

/// The next codeword's place in that order. It is within the code even when the reader has failed.
inline size_t ReadCodeword(SPL::BitstreamReader& reader, HuffmanCode code) {
    constexpr unsigned kMaxLength = 20;
    const auto available = static_cast<unsigned>(std::min<uint64_t>(reader.BitsLeft(), kMaxLength));
    uint32_t bits = reader.PeekBits(available) << (kMaxLength - available);
    size_t index = 0;
    for (const CodeRun run : code) {
        const unsigned spare_bits = kMaxLength - run.length;
        if (const uint32_t place = bits >> spare_bits; place < run.count) {
            reader.ReadBits(run.length);
            return index + place;
        }
        bits -= uint32_t{run.count} << spare_bits;
        index += run.count;
    }
    reader.Require(false);
    return 0;
}

}  // namespace SPL_AAC
