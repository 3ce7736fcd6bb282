// The NAL unit header of ITU-T H.265 7.3.1.2, which every other header begins with.
#pragma once

#include "spl/base/header.h"
#include "spl/nal/rbsp.h"

namespace SPL_HEVC {

/// Table 7-1, as far as the types have to be told apart.
enum class NalType : uint8_t {
    radl_n = 6,
    rasl_r = 9,
    bla_w_lp = 16,
    idr_w_radl = 19,
    idr_n_lp = 20,
    cra = 21,
    reserved_irap = 22,
    vps = 32,
    sps = 33,
    pps = 34,
    access_unit_delimiter = 35,
    prefix_sei = 39,
    suffix_sei = 40,
};

constexpr NalType NalTypeOf(common::Bytes unit) {
    return static_cast<NalType>(unit[SPL_NAL::StartCodeLength(unit)] >> 1 & 0x3F);
}

constexpr bool IsSliceSegment(NalType type) {
    return type <= NalType::reserved_irap;
}

constexpr bool IsSei(NalType type) {
    return type == NalType::prefix_sei || type == NalType::suffix_sei;
}

struct THEVCHdrNU : SPL::BaseHeaderSimple {
    bool Parse(common::Bytes unit) { return Conclude(Enter(unit)); }

    NalType nal_unit_type{};
    uint8_t nuh_layer_id = 0;
    uint8_t nuh_temporal_id_plus1 = 0;

protected:
    /// Reads these fields, and returns a reader that stands at the RBSP.
    SPL::BitstreamReader Enter(common::Bytes unit);
    /// The same for a unit that must be of one type.
    SPL::BitstreamReader Enter(common::Bytes unit, NalType type);
};

struct THEVCHdrAUD : THEVCHdrNU {
    bool Parse(common::Bytes unit);

    uint32_t pic_type = 0;
};

}  // namespace SPL_HEVC
