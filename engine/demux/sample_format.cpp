/*
 * Rewrites an H.264 access unit from start codes to lengths of four bytes, dropping the parameter
 * sets.
 */
#include "engine/demux/sample_format.h"

#include <algorithm>

#include "common/start_code.h"

namespace engine {
namespace {

using common::Bytes;

constexpr bool is_parameter_set(Bytes nal_unit) {
    constexpr int kSps = 7, kPps = 8;
    const int nal_unit_type = nal_unit[0] & 0x1F;
    return nal_unit_type == kSps || nal_unit_type == kPps;
}

}  // namespace

// The output must have room for length_prefixed_capacity() bytes and must not overlap the unit, as
// a length is longer than the prefix it replaces.
Bytes write_length_prefixed(Bytes unit, common::MutableBytes output) {
    uint8_t* end = output.data();
    for (Bytes rest = unit.subspan(common::find_start_code_prefix(unit)); !rest.empty();) {
        rest = rest.subspan(common::kStartCodePrefixSize);
        Bytes nal_unit = rest.first(common::find_start_code_prefix(rest));
        rest = rest.subspan(nal_unit.size());
        // A four-byte start code leaves its first zero on the NAL unit before it: 65 AA 00 ahead
        // of 00 00 01 is written as 00 00 00 02 65 AA.
        const bool ends_with_next_zero_byte = !rest.empty() && !nal_unit.empty() && nal_unit.back() == 0;
        if (ends_with_next_zero_byte) nal_unit = nal_unit.first(nal_unit.size() - 1);
        if (nal_unit.empty() || is_parameter_set(nal_unit)) continue;

        for (const int shift : {24, 16, 8, 0}) *end++ = static_cast<uint8_t>(nal_unit.size() >> shift);
        end = common::copy_bytes(nal_unit, end);
    }
    return {output.data(), end};
}

}  // namespace engine
