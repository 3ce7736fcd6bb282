#include "spl/nal/rbsp.h"

#include <bit>
#include <optional>

#include "common/start_code.h"

namespace SPL_NAL {
namespace {

/// The size of the bytes without the next start code, or nothing when they do not end with one.
std::optional<size_t> SizeBeforeStartCode(common::Bytes bytes) {
    std::optional<size_t> size;
    for (const size_t tail : {common::kStartCodeSize, common::kStartCodePrefixSize})
        if (bytes.size() >= tail && common::has_start_code_prefix(bytes.last(tail))) size = bytes.size() - tail;
    return size;
}

}  // namespace

common::Bytes NalUnitOf(common::Bytes unit) {
    const common::Bytes bytes = unit.subspan(StartCodeLength(unit));
    size_t size = SizeBeforeStartCode(bytes).value_or(bytes.size());
    // The last byte of a NAL unit is never 0 (ITU-T H.264 7.4.1).
    while (size != 0 && bytes[size - 1] == 0) --size;
    return bytes.first(size);
}

RbspEnd RbspEndOf(common::Bytes unit) {
    const common::Bytes nal_unit = NalUnitOf(unit);
    if (nal_unit.empty()) return {};
    // As the reader drops them: a 03 after two zero bytes, and the zero run starts anew.
    uint64_t escapes = 0;
    unsigned zero_run = 0;
    for (const uint8_t byte : nal_unit) {
        const bool is_escape = zero_run >= 2 && byte == 3;
        escapes += is_escape ? 1 : 0;
        zero_run = is_escape ? 0 : byte == 0 ? zero_run + 1 : 0;
    }
    const unsigned trailing_bits = std::countr_zero(nal_unit.back()) + 1U;
    return {8 * (nal_unit.size() - escapes) - trailing_bits,
            SizeBeforeStartCode(unit.subspan(StartCodeLength(unit) + 1)).has_value()};
}

}  // namespace SPL_NAL
