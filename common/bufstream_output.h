#pragma once

#include "common/bytes.h"
#include "kv_demux/bufstream.h"

namespace common {

/// False when the output takes fewer than all the bytes.
inline bool write_bytes(bufstream& output, Bytes bytes) {
    const auto size = static_cast<uint32_t>(bytes.size());
    // The slot also serves for reading, and so it takes bytes that can be written to. An output does not write them.
    auto* data = const_cast<uint8_t*>(bytes.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    return output.copy_bytes(&output, data, size) == size;
}

}  // namespace common
