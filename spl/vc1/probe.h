#pragma once

#include "spl/base/unit_detector.h"
#include "spl/vc1/parser.h"

namespace SPL_VC1 {

/// Looks for a sequence layer, an entry point and a picture, in this order.
class VC1StreamDescriptor final : public SPL::UnitDetector<SPL_VES::VESParser> {
public:
    bool Probe(common::Bytes window) { return Walk(window); }

    // What has been parsed so far, whether or not that was enough.
    VC1HdrSequenceLayer sequence;
    VC1HdrEntryPoint entry_point;
    VC1HdrPictureLayer picture;

private:
    bool Examine(common::Bytes unit, common::Bytes before) override;

    /// Where the decoder's headers begin in the window. They end with the entry point.
    size_t headers_begin_ = 0;
};

}  // namespace SPL_VC1
