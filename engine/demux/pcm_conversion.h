// Turns the LPCM of discs into interleaved little-endian samples of 2 or 3 bytes. `bits` is the size of a sample in
// the stream; with another than 16, 20 or 24 the bytes are copied. Only whole samples are converted. The bytes of one
// that a unit cuts short are copied as they came, but in DVD groups of 20 or 24 bits, which the next unit completes.
#pragma once

#include <array>
#include <optional>

#include "common/bytes.h"

namespace engine {

/// DVD LPCM of 20 or 24 bits comes in groups of two samples for every channel. A disc's packets hold whole groups, but
/// other multiplexers cut them in two: this is the start of a group that the next unit completes.
struct PartialGroup {
    static constexpr size_t kMaxChannels = 8;
    static constexpr size_t kMaxSize = 2 * kMaxChannels * 3;

    std::array<uint8_t, kMaxSize> bytes{};
    size_t size = 0;
};

/// How large `out` has to be. Samples of 20 bits grow by a fifth.
constexpr size_t converted_pcm_capacity(size_t size) {
    return size + size / 5 + PartialGroup::kMaxSize;
}

/// Returns the bytes written.
size_t convert_hdmv_lpcm(common::Bytes in, uint32_t bits, common::MutableBytes out);

/// Returns the bytes written; nothing when the channels do not have the same whole number of 20- or 24-bit samples.
std::optional<size_t> reorder_dvd_lpcm(common::Bytes in, uint32_t bits, uint32_t channels, PartialGroup& partial,
                                       common::MutableBytes out);

}  // namespace engine
