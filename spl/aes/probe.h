#pragma once

#include "spl/aes/parser.h"
#include "spl/base/frame_detector.h"

namespace SPL_AES {

class AESStreamDescriptor : public SPL::FrameStreamDetector {
public:
    /// Strict: looks for seven frames, each beginning where the one before ends. Otherwise the window must begin
    /// with a frame, and either end with it or hold another like it.
    bool Probe(common::Bytes window, bool strict);
    /// For a stream that has ended before the strict probe was satisfied: two frames will do, if they reach that end.
    bool ProbeShortStream(common::Bytes window);

    AESHdr header;

private:
    bool ProbeStrictly(common::Bytes window, bool has_ended);
    SPL::Chain FollowStrictly(common::Bytes frames, bool has_ended);
    bool FollowLeniently(common::Bytes frames);
    void Compare(const AESHdr& next, int& matches);

    SPL::FrameSearch<AESParser> search_;
};

}  // namespace SPL_AES
