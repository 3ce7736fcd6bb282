/*
 * Decodes the 16 header bits of a NAL unit and leaves the reader at the payload, where the derived
 * headers go on reading. A failed check stays with the reader until Conclude turns it into the
 * result of Parse.
 */
#include "spl/hevc/nal_unit.h"

namespace SPL_HEVC {

using SPL::BitstreamReader;

BitstreamReader THEVCHdrNU::Enter(common::Bytes unit) {
    BitstreamReader reader = SPL_NAL::RbspReaderOf(SPL_NAL::NalUnitOf(unit));
    reader.Require(!reader.ReadFlag());  // forbidden_zero_bit
    nal_unit_type = static_cast<NalType>(reader.ReadBits(6));
    nuh_layer_id = static_cast<uint8_t>(reader.ReadBits(6));
    nuh_temporal_id_plus1 = static_cast<uint8_t>(reader.ReadBits(3));
    // The field holds the temporal id plus one, so 0 is illegal.
    reader.Require(nuh_temporal_id_plus1 != 0);
    return reader;
}

BitstreamReader THEVCHdrNU::Enter(common::Bytes unit, NalType type) {
    BitstreamReader reader = Enter(unit);
    reader.Require(nal_unit_type == type);
    return reader;
}

bool THEVCHdrAUD::Parse(common::Bytes unit) {
    BitstreamReader reader = Enter(unit, NalType::access_unit_delimiter);
    pic_type = reader.ReadBits(3);
    return Conclude(reader);
}

}  // namespace SPL_HEVC
