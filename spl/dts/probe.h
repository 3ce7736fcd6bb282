#pragma once

#include "spl/base/frame_detector.h"
#include "spl/dts/parser.h"

namespace SPL_DTS {

/// Looks for a core frame that a whole one like it follows, and keeps the second as the header bytes.
class DTSStreamDescriptor : public SPL::FrameStreamDetector {
public:
    /// With `strict` nothing may lie between the two, so a stream with extension substreams does not pass.
    bool Probe(common::Bytes window, bool strict);
    /// Where in the window the frames end that satisfied the strict probe.
    size_t GetChainEnd() const { return first_frame + 2 * header.GetFrameSize(); }

    DTSHdr header;

private:
    SPL::Chain Follow(common::Bytes frames, bool strict);

    DTSParser scanner_;
};

/// Looks for a DTS-HD frame and the start of what follows it, and keeps the frame as the header bytes.
class DTSHDStreamDescriptor : public SPL::FrameStreamDetector {
public:
    /// With `strict` a frame that is only a core must be the first of five of one size.
    bool Probe(common::Bytes window, bool strict);
    /// Where in the window the frames end that satisfied the strict probe.
    size_t GetChainEnd() const;

    DTSHDFrame frame;

private:
    SPL::Chain Follow(common::Bytes frames, bool strict);

    DTSHDParser scanner_;
};

}  // namespace SPL_DTS
