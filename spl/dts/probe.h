#pragma once

#include "spl/base/frame_detector.h"
#include "spl/dts/parser.h"

namespace SPL_DTS {

/// Looks for a core frame that six whole ones like it follow, or as many as the window holds but at least one, and
/// keeps the last of them as the header bytes.
class DTSStreamDescriptor : public SPL::FrameStreamDetector {
public:
    /// With `strict` nothing may lie between them, so a stream with extension substreams does not pass, and a frame
    /// of another size or sample rate ends the chain.
    bool Probe(common::Bytes window, bool strict);
    /// Where the shortest window would have ended that satisfies the strict probe with these frames.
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
    /// Strict, for a stream that has ended: a frame may end where the window does.
    bool ProbeShortStream(common::Bytes window);
    /// Where the shortest window would have ended that satisfies the strict probe with these frames.
    size_t GetChainEnd() const;

    DTSHDFrame frame;

private:
    SPL::Chain Follow(common::Bytes frames, bool strict, bool has_ended);

    DTSHDParser scanner_;
};

}  // namespace SPL_DTS
