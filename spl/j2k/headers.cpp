/*
 * Parses the SOC marker and the SIZ segment at the start of a JPEG 2000 codestream and checks the
 * values for plausibility. Parse reads the fixed fields in stream order, and their checks are
 * gathered in the reader until Conclude gives the verdict. The component count read last decides
 * how many entries ReadComponents goes through.
 */
#include "spl/j2k/headers.h"

namespace SPL_J2K {
namespace {

constexpr uint32_t kMaxComponents = 16384;
/// The range of Lsiz: 38 bytes, and 3 for each component. One byte too many is tolerated.
constexpr uint32_t kMinLength = 38 + 3;
// This comes to 49191, which still fits the 16 bits of Lsiz.
constexpr uint32_t kMaxLength = 38 + 3 * kMaxComponents + 1;

}  // namespace

bool J2kHdrSIZ::Parse(common::Bytes unit) {
    *this = {};
    SPL::BitstreamReader reader(unit);
    reader.Require(reader.ReadBits(32) == kSocAndSiz);
    lsiz = reader.ReadBits(16);
    reader.Require(lsiz >= kMinLength && lsiz <= kMaxLength);
    rsiz = reader.ReadBits(16);
    reader.Require(IsValidRsiz(rsiz));
    for (uint32_t* field : {&xsiz, &ysiz, &xosiz, &yosiz, &xtsiz, &ytsiz, &xtosiz, &ytosiz})
        *field = reader.ReadBits(32);
    // Only the image and tile sizes must be nonzero; the four offsets may be 0.
    reader.Require(xsiz != 0 && ysiz != 0 && xtsiz != 0 && ytsiz != 0);
    csiz = reader.ReadBits(16);
    reader.Require(csiz >= 1 && csiz <= kMaxComponents);
    ReadComponents(reader);
    return Conclude(reader);
}

// Table A.10 with its amendments, and ISO/IEC 15444-2 table A.2 for the extensions.
bool J2kHdrSIZ::IsValidRsiz(uint32_t rsiz) {
    constexpr uint32_t kExtensions = 0x8000;
    constexpr uint32_t kMaxMainLevel = 11;
    constexpr uint32_t kMaxSubLevel = 9;

    // The high byte selects the family of profiles and the low byte the level: 0x0306 passes,
    // 0x0305 does not.
    const uint32_t low_byte = rsiz & 0xFF;
    switch (rsiz >> 8) {
        case 0: return low_byte <= 7;  // unrestricted, profiles 0 and 1, digital cinema
        case 1:
        case 2: return low_byte <= kMaxMainLevel;       // broadcast
        case 3: return low_byte == 6 || low_byte == 7;  // reversible broadcast
        default: break;
    }
    // Only high bytes 4 to 9 get this far. The low byte holds the sub-level above the main level,
    // so 0x0456 (5 and 6) passes and 0x04A1 (10 and 1) does not.
    if (rsiz >> 8 <= 9) return low_byte >> 4 <= kMaxSubLevel && (low_byte & 15) <= kMaxMainLevel;  // IMF
    return rsiz > kExtensions && rsiz <= kExtensions + 0xFFF;
}

void J2kHdrSIZ::ReadComponents(SPL::BitstreamReader& reader) {
    no_sub_sampling = true;
    for (uint32_t index = 0; index < csiz && reader.IsOk(); ++index) {
        Component component;
        component.ssiz = reader.ReadBits(8);
        component.xrsiz = reader.ReadBits(8);
        component.yrsiz = reader.ReadBits(8);
        if (index == 0) reader.Require(component.xrsiz != 0 && component.yrsiz != 0);
        // Components after the fourth are not stored, but they still have to be read, as they
        // count for no_sub_sampling.
        if (index < components.size()) components[index] = component;
        if (component.xrsiz > 1 || component.yrsiz > 1) no_sub_sampling = false;
    }
}

}  // namespace SPL_J2K
