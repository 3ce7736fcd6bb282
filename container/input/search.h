// Moves a reader to the next place where a pattern begins.
#pragma once

#include <cstdint>

#include "container/input/reader.h"

namespace container {

constexpr int64_t kNoLimit = INT64_MAX;

/// Moves to the next pattern of `pattern_size` bytes that begins at or before `last`. `find` gives the offset of the
/// first pattern in a span, or the span's size. When there is none, the reader is left beyond `last`, or before the
/// final bytes of the data, which are too few to tell.
template <typename Find>
bool find_pattern(Reader& reader, size_t pattern_size, int64_t last, Find&& find) {
    while (reader.position() <= last) {
        common::Bytes bytes = reader.peek(pattern_size);
        if (bytes.size() < pattern_size) return false;
        bytes = common::take(bytes, static_cast<uint64_t>(last - reader.position()) + pattern_size);
        const size_t starts = bytes.size() - pattern_size + 1;
        const size_t offset = find(bytes);
        reader.consume(std::min(offset, starts));
        if (offset < starts) return true;
    }
    return false;
}

/// Moves to the next 00 00 01, and has the byte after it buffered.
bool find_start_code(Reader& reader, int64_t last = kNoLimit);
bool find_byte(Reader& reader, uint8_t value, int64_t last = kNoLimit);

}  // namespace container
