#pragma once

#include <optional>

#include "spl/base/detector.h"
#include "spl/base/frame_search.h"
#include "spl/base/header.h"

namespace SPL {

/// What becomes of a chain at a header that did not parse.
inline Chain AfterFailureOf(const BaseHeaderSimple& header) {
    return header.NeedMoreData() ? Chain::undecided : Chain::breaks;
}

/// The base of the probes of formats that are a row of frames.
class FrameStreamDetector : public BaseStreamDetector {
public:
    /// The offset in the window.
    size_t first_frame = 0;

protected:
    /// Takes the result of a search.
    bool Settle(std::optional<size_t> found) {
        first_frame = found.value_or(first_frame);
        detected_ = found.has_value();
        return detected_;
    }

    /// The same, and keeps the front of the first frame as the header bytes.
    bool Settle(std::optional<size_t> found, common::Bytes window, size_t header_size) {
        if (found) StoreHeaderBytes(common::take(window.subspan(*found), header_size));
        return Settle(found);
    }
};

}  // namespace SPL
