#include "common/start_code.h"

#include <bit>

#include "common/compiler.h"

#if KV_HAS_SSE2
#include <emmintrin.h>
#endif

namespace common {
namespace {

size_t find_bytewise(Bytes bytes) {
    for (size_t at = 0; at + kStartCodePrefixSize <= bytes.size(); ++at)
        if (has_start_code_prefix(bytes.subspan(at))) return at;
    return bytes.size();
}

#if KV_HAS_SSE2
constexpr size_t kLanes = 16;
constexpr size_t kBlockSize = 2 * kLanes;
constexpr size_t kBlockReach = kBlockSize + kStartCodePrefixSize - 1;

__m128i load(const uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

/// A lane is zero where two zero bytes begin.
__m128i zero_pairs(const uint8_t* bytes) {
    return _mm_or_si128(load(bytes), load(bytes + 1));
}

uint32_t lanes_equal(__m128i lanes, char value) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes, _mm_set1_epi8(value))));
}

/// One bit for each of a block's positions at which a prefix begins.
inline uint32_t prefixes_in_block(const uint8_t* block) {
    const __m128i low = zero_pairs(block);
    const __m128i high = zero_pairs(block + kLanes);
    // Two zero bytes in a row are rare in coded data, so most blocks end here.
    if (lanes_equal(_mm_min_epu8(low, high), 0) == 0) return 0;
    return (lanes_equal(low, 0) & lanes_equal(load(block + 2), 1)) |
           (lanes_equal(high, 0) & lanes_equal(load(block + kLanes + 2), 1)) << kLanes;
}
#endif

}  // namespace

size_t find_start_code_prefix(Bytes bytes) {
#if KV_HAS_SSE2
    if (bytes.size() >= kBlockReach) {
        const size_t last_block = bytes.size() - kBlockReach;
        for (size_t at = 0; at < last_block; at += kBlockSize)
            if (const uint32_t found = prefixes_in_block(bytes.data() + at)) return at + std::countr_zero(found);
        const uint32_t found = prefixes_in_block(bytes.data() + last_block);
        return found != 0 ? last_block + std::countr_zero(found) : bytes.size();
    }
#endif
    return find_bytewise(bytes);
}

}  // namespace common
