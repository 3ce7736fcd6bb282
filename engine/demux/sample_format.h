// Units as the samples of an MP4 file (ISO/IEC 14496-14 and -15).
#pragma once

#include "common/bytes.h"

namespace engine {

constexpr common::Bytes without_adts_header(common::Bytes frame) {
    constexpr size_t kAdtsHeaderSize = 7;
    return common::drop(frame, kAdtsHeaderSize);
}

/// The most that `write_length_prefixed` makes of a unit: a NAL unit of one byte grows from four bytes to five.
constexpr size_t length_prefixed_capacity(size_t unit_size) {
    return unit_size + unit_size / 4;
}

/// Writes the NAL units of an H.264 access unit, each behind its length, and without the parameter sets.
common::Bytes write_length_prefixed(common::Bytes unit, common::MutableBytes output);

}  // namespace engine
