// The byte stream format of ITU-T H.264 annex B, which HEVC shares.
#pragma once

#include "spl/base/scanner.h"

namespace SPL_H264 {

/// Finds 00 00 01 with a byte after it, and 00 00 00 01 at its first zero.
struct H264Parser : SPL::BaseParserSimple<H264Parser> {
    static constexpr size_t kSyncLength = 4;
    static constexpr bool kDelimitsUnits = true;

    static size_t Find(common::Bytes bytes) {
        const size_t found = common::find_start_code_prefix(bytes);
        if (found != 0 && found != bytes.size() && bytes[found - 1] == 0) return found - 1;
        return found + kSyncLength <= bytes.size() ? found : bytes.size();
    }
};

}  // namespace SPL_H264
