/*
 * Reads the one-byte H.264 NAL unit header and, for a prefix unit, the MVC extension behind it.
 * ReadNalHeader fills the two header fields and returns a reader that stands on what follows, from
 * which the callers go on.
 */
#include "spl/h264/nal_unit.h"

namespace SPL_H264 {

bool H264HdrNU::Parse(common::Bytes unit) {
    using enum NalType;
    // NalTypeOf indexes the byte after the start code, so that byte must have arrived first.
    if (!SPL_NAL::HasNalHeader(unit)) return Wait();
    const SPL::BitstreamReader reader = ReadNalHeader(unit);
    const NalType type = NalTypeOf(unit);
    // Accepts 1 to 15, 19 and 20; the view delimiter, 24, is refused here.
    const bool is_known = (type >= slice && type <= subset_sps) || type == auxiliary_slice || type == slice_extension;
    return is_known ? Conclude(reader) : Refuse();
}

SPL::BitstreamReader H264HdrNU::ReadNalHeader(common::Bytes unit, bool strict) {
    SPL::BitstreamReader reader = SPL_NAL::RbspReaderOf(SPL_NAL::NalUnitOf(unit));
    const bool forbidden_zero_bit = reader.ReadFlag();
    reader.Require(!forbidden_zero_bit || !strict);
    nal_ref_idc = reader.ReadBits(2);
    nal_unit_type = static_cast<NalType>(reader.ReadBits(5));
    return reader;
}

// Takes exactly 24 bits, the three bytes that follow the NAL unit header.
void MvcExtension::Read(SPL::BitstreamReader& reader) {
    reader.Require(!reader.ReadFlag());  // svc_extension_flag
    non_idr_flag = reader.ReadFlag();
    reader.SkipBits(6);  // priority_id
    view_id = reader.ReadBits(10);
    reader.SkipBits(6);  // temporal_id, anchor_pic_flag, inter_view_flag, reserved_one_bit
}

bool H264HdrPrefix::Parse(common::Bytes unit) {
    SPL::BitstreamReader reader = ReadNalHeader(unit, /*strict=*/false);
    reader.Require(nal_unit_type == NalType::prefix);
    mvc.Read(reader);
    return Conclude(reader);
}

}  // namespace SPL_H264
