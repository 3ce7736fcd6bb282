#pragma once

#include "spl/base/unit_detector.h"
#include "spl/mpeg4/parser.h"

namespace SPL_MPEG4 {

/// Looks for a video object layer and an I-VOP somewhere behind it.
class MPEG4StreamDescriptor final : public SPL::UnitDetector<MPEG4Parser> {
public:
    bool Probe(common::Bytes window) { return Walk(window); }

    // What has been parsed so far, whether or not that was enough.
    MPEG4HdrVisObjSeqStart sequence;
    MPEG4HdrVidObjLayer layer;

private:
    bool Examine(common::Bytes unit, common::Bytes before) override;

    /// Where the decoder's headers begin in the window. They end with the layer.
    size_t headers_begin_ = 0;
};

}  // namespace SPL_MPEG4
