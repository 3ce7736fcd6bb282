#include "spl/aes/parser.h"

#include "common/clock.h"

namespace SPL_AES {

bool AESHdr::Parse(common::Bytes unit) {
    if (unit.size() < kSize) return Wait();
    bits = common::read_be32(unit.data());
    return is_legal() && bit_rate() != 0 ? Accept() : Refuse();
}

bool AESHdr::Differs(const AESHdr& a, const AESHdr& b) {
    return !a.IsValid() || !b.IsValid() || a.copyright() != b.copyright() || a.original() != b.original() ||
           a.layer() != b.layer() || a.version() != b.version();
}

double AESHdr::GetDuration() const {
    return common::period_of(sample_rate()) * samples_per_frame();
}

}  // namespace SPL_AES
