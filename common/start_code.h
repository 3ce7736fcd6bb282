#pragma once

#include "common/bytes.h"

namespace common {

/// 00 00 01 and the byte that says what starts there.
constexpr size_t kStartCodeSize = 4;
constexpr size_t kStartCodePrefixSize = 3;

constexpr bool has_start_code_prefix(Bytes bytes) {
    return bytes.size() >= kStartCodePrefixSize && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1;
}

/// The offset of the first 00 00 01 that lies wholly inside the bytes, or their size when there is none.
size_t find_start_code_prefix(Bytes bytes);

}  // namespace common
