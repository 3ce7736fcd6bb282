// The way from a unit of the byte stream to the bits of its NAL unit, which H.264 and HEVC share.
#pragma once

#include "spl/base/bitstream_reader.h"

namespace SPL_NAL {

/// 3 or 4, for a unit that the scanner found.
constexpr size_t StartCodeLength(common::Bytes unit) {
    return unit[2] == 1 ? 3 : 4;
}

/// Whether a unit that the scanner found has more than its start code.
constexpr bool HasNalHeader(common::Bytes unit) {
    return unit.size() > StartCodeLength(unit);
}

/// The NAL unit, from its header on, in a unit that the scanner found. The next start code is left out, and so is
/// whatever may yet turn out to be a part of it, so that a header is never completed by bytes that are not its own.
/// Empty while the header has not arrived.
common::Bytes NalUnitOf(common::Bytes unit);

/// Where the data of a NAL unit ends, as far as its bytes tell.
struct RbspEnd {
    /// The bits before its last bit that is set, as BitstreamReader::BitPosition counts them.
    uint64_t data_bits = 0;
    /// The next start code has been seen, so that the bit is rbsp_stop_one_bit (ITU-T H.264 7.3.2.11). Until then it
    /// may be one of the data.
    bool is_final = false;
};

/// Of a unit that the scanner found.
RbspEnd RbspEndOf(common::Bytes unit);

/// Reads a NAL unit's bytes in place, without their emulation prevention.
inline SPL::BitstreamReader RbspReaderOf(common::Bytes nal_unit) {
    return SPL::BitstreamReader(nal_unit, SPL::BitstreamReader::Escaping::nal_unit);
}

/// Steps over fields that are ue(v) or se(v).
inline void SkipExpGolombCodes(SPL::BitstreamReader& reader, uint32_t count) {
    for (; count > 0 && reader.IsOk(); --count) reader.ReadUE();
}

}  // namespace SPL_NAL
