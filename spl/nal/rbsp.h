// The way from a unit of the byte stream to the bits of its NAL unit, which H.264 and HEVC share.
#pragma once

#include "spl/base/bitstream_reader.h"

namespace SPL_NAL {

/// The NAL unit, from its header on, in a unit that the scanner found. The next start code is left out, and so is
/// whatever may yet turn out to be a part of it, so that a header is never completed by bytes that are not its own.
/// Empty while the header has not arrived.
common::Bytes NalUnitOf(common::Bytes unit);

/// Reads a NAL unit's bytes in place, without their emulation prevention.
inline SPL::BitstreamReader RbspReaderOf(common::Bytes nal_unit) {
    return SPL::BitstreamReader(nal_unit, SPL::BitstreamReader::Escaping::nal_unit);
}

}  // namespace SPL_NAL
