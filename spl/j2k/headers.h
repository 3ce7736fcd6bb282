// The start of a JPEG 2000 codestream: the SOC marker and the SIZ segment of ISO/IEC 15444-1 A.5.1.
#pragma once

#include <array>

#include "spl/base/header.h"

namespace SPL_J2K {

constexpr uint32_t kSocAndSiz = 0xFF4FFF51;

struct J2kHdrSIZ : SPL::BaseHeaderSimple {
    struct Component {
        uint8_t ssiz = 0;
        uint8_t xrsiz = 0;
        uint8_t yrsiz = 0;
    };

    bool Parse(common::Bytes unit);
    static bool IsValidRsiz(uint32_t rsiz);

    uint32_t lsiz = 0;
    uint32_t rsiz = 0;
    uint32_t xsiz = 0;
    uint32_t ysiz = 0;
    uint32_t xosiz = 0;
    uint32_t yosiz = 0;
    uint32_t xtsiz = 0;
    uint32_t ytsiz = 0;
    uint32_t xtosiz = 0;
    uint32_t ytosiz = 0;
    uint32_t csiz = 0;
    /// The first four.
    std::array<Component, 4> components{};
    /// Every component has a sample at each point of the grid.
    bool no_sub_sampling = false;

private:
    void ReadComponents(SPL::BitstreamReader& reader);
};

}  // namespace SPL_J2K
