/*
 * Fills in the sequence layer, the entry point and the picture in turn, parsing one unit per call.
 */
#include "spl/vc1/probe.h"

namespace SPL_VC1 {

bool VC1StreamDescriptor::Examine(common::Bytes unit, common::Bytes before) {
    if (!sequence.IsValid()) {
        // Set again on each attempt until a sequence layer is valid.
        headers_begin_ = before.size();
        sequence.Parse(unit);
        return !sequence.NeedMoreData();
    }
    if (!entry_point.IsValid()) {
        entry_point.Parse(unit, sequence);
        return !entry_point.NeedMoreData();
    }
    if (GetHeaderBytes().empty()) StoreHeaderBytes(before.subspan(headers_begin_));
    detected_ = picture.Parse(unit, sequence);
    return !picture.NeedMoreData();
}

}  // namespace SPL_VC1
