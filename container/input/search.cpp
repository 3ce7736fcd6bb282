/*
 * Runs find_pattern with two matchers, one for start codes and one for a single byte. The first
 * needs four bytes though it matches three, so a hit has its stream id buffered.
 */
#include "container/input/search.h"

#include <cstring>

#include "common/start_code.h"

namespace container {

bool find_start_code(Reader& reader, int64_t last) {
    return find_pattern(reader, common::kStartCodeSize, last, [](common::Bytes bytes) {
        return common::has_start_code_prefix(bytes) ? 0 : common::find_start_code_prefix(bytes);
    });
}

bool find_byte(Reader& reader, uint8_t value, int64_t last) {
    return find_pattern(reader, 1, last, [value](common::Bytes bytes) {
        const auto* found = static_cast<const uint8_t*>(std::memchr(bytes.data(), value, bytes.size()));
        return found ? static_cast<size_t>(found - bytes.data()) : bytes.size();
    });
}

}  // namespace container
