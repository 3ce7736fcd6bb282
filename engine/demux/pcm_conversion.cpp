/*
 * Rewrites big-endian disc samples as little-endian ones. Plain samples only have their bytes
 * reversed, while DVD samples of 20 or 24 bits are put together from the two parts of their group.
 * A group that a unit cuts in two is kept in the caller's `PartialGroup`, so the units of a stream
 * must come in order and with the same one.
 */
#include "engine/demux/pcm_conversion.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

using common::Bytes;
using common::MutableBytes;

/// A unit that ends inside a sample keeps that sample's bytes as they came.
template <size_t kSampleSize>
size_t reverse_sample_bytes(Bytes in, MutableBytes out) {
    // With samples of 3 bytes, a unit of 7 has 6 reversed and the last copied.
    const size_t size = in.size() - in.size() % kSampleSize;
    for (size_t at = 0; at < size; at += kSampleSize) std::reverse_copy(&in[at], &in[at] + kSampleSize, &out[at]);
    std::copy(in.begin() + size, in.end(), out.begin() + size);
    return in.size();
}

/// A group holds first the upper 16 bits of each of its samples, then what remains of each.
uint8_t* join_sample_parts(const uint8_t* group, size_t samples, uint32_t bits, uint8_t* out) {
    // At 20 bits, two samples share a byte of low bits: 0xAB gives 0xA0 to the first and 0xB0 to
    // the second, each the lowest byte of its 3.
    const uint8_t* low_bits = group + 2 * samples;
    for (size_t sample = 0; sample < samples; ++sample) {
        *out++ = bits == 24 ? low_bits[sample] : low_bits[sample / 2] << 4 * (sample % 2) & 0xF0;
        *out++ = group[2 * sample + 1];
        *out++ = group[2 * sample];
    }
    return out;
}

}  // namespace

size_t convert_hdmv_lpcm(Bytes in, uint32_t bits, MutableBytes out) {
    if (bits == 16) return reverse_sample_bytes<2>(in, out);
    if (bits == 20 || bits == 24) return reverse_sample_bytes<3>(in, out);
    return reverse_sample_bytes<1>(in, out);
}

std::optional<size_t> reorder_dvd_lpcm(Bytes in, uint32_t bits, uint32_t channels, PartialGroup& partial,
                                       MutableBytes out) {
    if (bits != 20 && bits != 24) return convert_hdmv_lpcm(in, bits, out);
    // The held size is cleared at once, so a refused unit also drops the start of the group before
    // it.
    const size_t held = std::exchange(partial.size, 0);
    if (channels == 0 || channels > PartialGroup::kMaxChannels || 8 * in.size() % (size_t{bits} * channels) != 0)
        return std::nullopt;

    const size_t samples = size_t{2} * channels;
    // Stereo at 20 bits has groups of 4 samples in 10 bytes. A unit of 25 bytes gives two groups,
    // 24 bytes out, and holds 5. The next 25 complete that group and give two more, 36 bytes out.
    const size_t group_size = samples * bits / 8;
    uint8_t* next = out.data();
    if (held != 0 && in.size() >= group_size - held) {
        std::copy_n(in.begin(), group_size - held, &partial.bytes[held]);
        in = in.subspan(group_size - held);
        next = join_sample_parts(partial.bytes.data(), samples, bits, next);
    }
    for (; in.size() >= group_size; in = in.subspan(group_size))
        next = join_sample_parts(in.data(), samples, bits, next);
    // What is left is shorter than a group, and 8 channels of 24 bits make the largest, 48 bytes,
    // so it fits.
    std::copy(in.begin(), in.end(), partial.bytes.begin());
    partial.size = in.size();
    return static_cast<size_t>(next - out.data());
}

}  // namespace engine
