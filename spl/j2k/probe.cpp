#include "spl/j2k/probe.h"

namespace SPL_J2K {

bool J2kStreamDescriptor::Probe(common::Bytes window, bool strict) {
    if (!Walk(window) && !strict) detected_ = siz.IsValid() && !has_mismatch_;
    return detected_;
}

bool J2kStreamDescriptor::Examine(common::Bytes unit, common::Bytes before) {
    // Coded data may hold the two markers by chance, so a header that is not valid refutes nothing.
    J2kHdrSIZ next;
    if (!next.Parse(unit)) return !next.NeedMoreData();

    detected_ = siz.IsValid() && next.lsiz == siz.lsiz;
    if (detected_) {
        StoreHeaderBytes(before.subspan(codestream_offset_));
    } else {
        has_mismatch_ = siz.IsValid();
        siz = next;
        codestream_offset_ = before.size();
    }
    return true;
}

}  // namespace SPL_J2K
