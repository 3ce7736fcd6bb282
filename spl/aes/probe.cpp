/*
 * Decides whether a window holds MPEG audio by stepping from frame to frame and counting those
 * that agree with a reference header. The strict probes share one search, so the one for short
 * streams takes up the chains that an earlier strict probe left undecided. The lenient way tries
 * only the front of the window, and looks for a sync word behind each frame.
 */
#include "spl/aes/probe.h"

namespace SPL_AES {
namespace {

using common::Bytes;
using SPL::Chain;

constexpr int kMatchesNeeded = 6;
/// Frames that keep differing from each other are given up on.
constexpr int kMaxChainLength = 32;

}  // namespace

bool AESStreamDescriptor::Probe(Bytes window, bool strict) {
    if (!strict) return FollowLeniently(window) ? Settle(0, window, AESHdr::kSize) : Settle(std::nullopt);
    return ProbeStrictly(window, /*has_ended=*/false);
}

bool AESStreamDescriptor::ProbeShortStream(Bytes window) {
    return ProbeStrictly(window, /*has_ended=*/true);
}

bool AESStreamDescriptor::ProbeStrictly(Bytes window, bool has_ended) {
    const auto follow = [&](Bytes frames) { return FollowStrictly(frames, has_ended); };
    return Settle(search_.Run(window, follow), window, AESHdr::kSize);
}

Chain AESStreamDescriptor::FollowStrictly(Bytes frames, bool has_ended) {
    // The count starts afresh, since an undecided chain is followed again from its first frame.
    int matches = 0;
    for (int index = 0; index < kMaxChainLength; ++index) {
        AESHdr frame;
        if (!frame.Parse(frames)) {
            if (!frame.NeedMoreData()) return Chain::breaks;
            return has_ended && matches > 0 ? Chain::holds : Chain::undecided;
        }
        if (index == 0) {
            header = frame;
        } else {
            Compare(frame, matches);
        }
        if (matches == kMatchesNeeded) return Chain::holds;
        frames = common::drop(frames, frame.GetFrameSize());
    }
    return Chain::breaks;
}

bool AESStreamDescriptor::FollowLeniently(Bytes frames) {
    if (!header.Parse(frames)) return false;
    size_t frame_size = header.GetFrameSize();
    for (int matches = 0; matches < kMatchesNeeded && frames.size() >= frame_size + AESParser::kSyncLength;) {
        frames = frames.subspan(frame_size);
        frames = frames.subspan(AESParser::Find(frames));
        // With a first frame of 417 bytes, a window of 418 passes without entering the loop, but
        // one of 500 with no sync word behind that frame fails.
        if (frames.empty()) return matches > 0;
        if (AESHdr frame; frame.Parse(frames)) {
            Compare(frame, matches);
            frame_size = frame.GetFrameSize();
        }
    }
    return true;
}

/// A frame that differs becomes the one that later frames are compared with.
void AESStreamDescriptor::Compare(const AESHdr& next, int& matches) {
    if (AESHdr::Differs(header, next)) {
        // Earlier matches still count: after A, A, B, five more frames like B make up the six.
        header = next;
    } else {
        ++matches;
    }
}

}  // namespace SPL_AES
