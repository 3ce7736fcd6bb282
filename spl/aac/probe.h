#pragma once

#include "spl/aac/parser.h"
#include "spl/base/frame_detector.h"

namespace SPL_AAC {

/// Both probes look for six like frames, each beginning where the one before ends. Where the window ends sooner, two
/// whole frames will do, or, unless strict, one at its start. The header bytes are the whole first frame.
class AACStreamDescriptor : public SPL::FrameStreamDetector {
public:
    bool ProbeADTS(common::Bytes window, bool strict);
    bool ProbeLOAS(common::Bytes window, bool strict);

    /// The first frame's, with the SBR and parametric stereo that any of the frames signals.
    AACHdr adts_header;
    LOASAudioSyncStreamHdr loas_header;

private:
    std::optional<size_t> FindADTSHeader(common::Bytes window, bool strict);
    std::optional<size_t> FindLOASHeader(common::Bytes window, bool strict);

    SPL::FrameSearch<AACParser> adts_search_;
    SPL::FrameSearch<LOASParser> loas_search_;
};

}  // namespace SPL_AAC
