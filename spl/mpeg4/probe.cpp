#include "spl/mpeg4/probe.h"

namespace SPL_MPEG4 {

bool MPEG4StreamDescriptor::Examine(common::Bytes unit, common::Bytes before) {
    if (layer.IsValid()) {
        if (GetHeaderBytes().empty()) StoreHeaderBytes(before.subspan(headers_begin_));
        MPEG4HdrVidObjPlane vop;
        detected_ = vop.Parse(unit, layer) && vop.vop_coding_type == VopType::i;
        return !vop.NeedMoreData();
    }
    if (!sequence.IsValid()) {
        headers_begin_ = before.size();
        if (StartCodeOf(unit) == StartCode::visual_object_sequence) return sequence.Parse(unit);
    }
    layer.Parse(unit);
    return !layer.NeedMoreData();
}

}  // namespace SPL_MPEG4
