#include "spl/nal/rbsp.h"

#include "common/start_code.h"

namespace SPL_NAL {

common::Bytes NalUnitOf(common::Bytes unit) {
    const common::Bytes bytes = unit.subspan(StartCodeLength(unit));
    size_t size = bytes.size();
    for (const size_t tail : {common::kStartCodeSize, common::kStartCodePrefixSize})
        if (bytes.size() >= tail && common::has_start_code_prefix(bytes.last(tail))) size = bytes.size() - tail;
    // The last byte of a NAL unit is never 0 (ITU-T H.264 7.4.1).
    while (size != 0 && bytes[size - 1] == 0) --size;
    return bytes.first(size);
}

}  // namespace SPL_NAL
