// The NAL unit header of ITU-T H.264 7.3.1, and the units that are little more than that.
#pragma once

#include "spl/base/header.h"
#include "spl/h264/scanner.h"
#include "spl/nal/rbsp.h"

namespace SPL_H264 {

/// Table 7-1.
enum class NalType : uint8_t {
    unspecified = 0,
    slice = 1,
    partition_a = 2,
    idr_slice = 5,
    sei = 6,
    sps = 7,
    pps = 8,
    delimiter = 9,
    end_of_sequence = 10,
    filler = 12,
    prefix = 14,
    subset_sps = 15,
    auxiliary_slice = 19,
    slice_extension = 20,
    /// The delimiter of a dependent view (ISO/IEC 13818-1 2.14.3).
    view_delimiter = 24,
};

constexpr NalType NalTypeOf(common::Bytes unit) {
    return static_cast<NalType>(unit[SPL_NAL::StartCodeLength(unit)] & 0x1F);
}

/// By itself, any NAL unit of a type that a stream of one or more views is made of.
struct H264HdrNU : SPL::BaseHeaderSimple {
    static constexpr uint32_t kNoViewId = 0xFFFF;

    bool Parse(common::Bytes unit);

    uint32_t nal_ref_idc = 0;
    NalType nal_unit_type = NalType::unspecified;

protected:
    /// Reads the header, and returns the reader for what follows it. Only with `strict` must forbidden_zero_bit be 0.
    SPL::BitstreamReader ReadNalHeader(common::Bytes unit, bool strict = true);
};

/// nal_unit_header_mvc_extension (H.7.3.1.1). That of scalable coding is illegal.
struct MvcExtension {
    void Read(SPL::BitstreamReader& reader);

    bool non_idr_flag = false;
    uint32_t view_id = H264HdrNU::kNoViewId;
};

/// A unit of which only the type matters.
template <NalType... kTypes>
struct H264HdrBare : H264HdrNU {
    bool Parse(common::Bytes unit) {
        SPL::BitstreamReader reader = ReadNalHeader(unit, /*strict=*/false);
        reader.Require(((nal_unit_type == kTypes) || ...));
        return Conclude(reader);
    }
};

using H264HdrAccessUD = H264HdrBare<NalType::delimiter, NalType::view_delimiter>;
using H264HdrEndOfSeq = H264HdrBare<NalType::end_of_sequence>;
using H264HdrFiller = H264HdrBare<NalType::filler>;

/// Precedes a slice of the base view.
struct H264HdrPrefix : H264HdrNU {
    bool Parse(common::Bytes unit);

    MvcExtension mvc;
};

}  // namespace SPL_H264
