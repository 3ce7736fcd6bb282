// AES3 audio in a transport stream (SMPTE 302M), and the data bursts that its samples may carry (SMPTE 337M).
// `bits` is the size of a sample: 16, 20 or 24.
#pragma once

#include <optional>

#include "common/bytes.h"

namespace common {

/// What opens the payload of every PES packet (SMPTE 302M 6.7).
struct Aes3Header {
    static constexpr size_t kSize = 4;
    static constexpr uint32_t kSampleRate = 48000;

    uint32_t channels = 0;
    /// 0 for the reserved code.
    uint32_t bits = 0;
};

constexpr Aes3Header decode_aes3_header(std::span<const uint8_t, Aes3Header::kSize> bytes) {
    constexpr uint32_t kBits[] = {16, 20, 24, 0};
    return {.channels = 2U + 2U * (bytes[2] >> 6), .bits = kBits[bytes[3] >> 4 & 3]};
}

/// A group is a pair of samples, each followed by its V, U, C and F bits.
constexpr size_t aes3_group_size(uint32_t bits) {
    return bits / 4 + 1;
}

// These two write the samples of the whole groups of `words` to `out`, which must be as large as `words` and may be
// the same bytes, and return how much that is. With any other sample size the words are copied.

/// The samples' bits without gaps, the most significant first. `skip_preamble` leaves out a burst's first four words.
size_t unpack_aes3_samples(Bytes words, uint32_t bits, bool skip_preamble, MutableBytes out);
/// Little-endian samples of 2 or 3 bytes; one of 20 bits fills the upper bits.
size_t convert_aes3_frame(Bytes words, uint32_t bits, MutableBytes out);

/// Whether the channel status in the first two groups says that the samples are not audio.
bool is_aes3_data(Bytes words, uint32_t bits);

/// The preamble of a burst (SMPTE 337M 7.1).
struct BurstPreamble {
    uint32_t data_type = 0;
    /// Of the burst's payload, in bits.
    uint32_t length_code = 0;
};

/// The preamble in the first two groups, if they hold one.
std::optional<BurstPreamble> decode_burst_preamble(Bytes words, uint32_t bits);

}  // namespace common
