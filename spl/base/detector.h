#pragma once

#include <vector>

#include "common/bytes.h"

namespace SPL {

/// The base of the stream probes. Each adds `bool Probe(common::Bytes window, bool strict)`.
///
/// A probe looks at one stream. After a failure it is called again with the same bytes and those that have arrived
/// since, and goes on from what it has settled; to look at other bytes, make another probe.
class BaseStreamDetector {
public:
    bool IsDetected() const { return detected_; }
    /// The headers that a decoder needs.
    common::Bytes GetHeaderBytes() const { return header_bytes_; }

protected:
    void StoreHeaderBytes(common::Bytes bytes) { header_bytes_.assign(bytes.begin(), bytes.end()); }

    bool detected_ = false;

private:
    std::vector<uint8_t> header_bytes_;
};

}  // namespace SPL
