#include "spl/aac/probe.h"

namespace SPL_AAC {
namespace {

using common::Bytes;
using SPL::Chain;

constexpr int kFullChainLength = 6;

int FramesRequired(Bytes window, Bytes frames, bool strict) {
    return !strict && frames.size() == window.size() ? 1 : 2;
}

/// Leaves the first frame's header in `first`. Each frame is parsed with what those before it have set up.
template <typename Header, typename... Options>
Chain FollowFrames(Bytes frames, int required, Header& first, Options... options) {
    Header frame;
    for (int count = 0; count < kFullChainLength; ++count) {
        if (!frame.Parse(frames, options...) && frame.IsInvalid()) return Chain::breaks;
        if (frame.NeedMoreData() || frames.size() < frame.GetFrameLength())
            return count >= required ? Chain::holds : Chain::undecided;
        if (count == 0) first = frame;
        if (Header::Differs(first, frame)) return Chain::breaks;
        if constexpr (std::is_same_v<Header, AACHdr>) first.MergeFrame(frame);
        frames = frames.subspan(frame.GetFrameLength());
    }
    return Chain::holds;
}

}  // namespace

bool AACStreamDescriptor::ProbeADTS(Bytes window, bool strict) {
    const std::optional<size_t> found = FindADTSHeader(window, strict);
    return Settle(found, window, adts_header.GetFrameLength());
}

bool AACStreamDescriptor::ProbeLOAS(Bytes window, bool strict) {
    const std::optional<size_t> found = FindLOASHeader(window, strict);
    return Settle(found, window, loas_header.GetFrameLength());
}

std::optional<size_t> AACStreamDescriptor::FindADTSHeader(Bytes window, bool strict) {
    return adts_search_.Run(window, [&](Bytes frames) {
        const int required = FramesRequired(window, frames, strict);
        // The headers alone settle nearly every false sync word, and tell when the walk would come too early.
        const Chain headers = FollowFrames(frames, required, adts_header, /*deep=*/false);
        return headers == Chain::holds ? FollowFrames(frames, required, adts_header, /*deep=*/true) : headers;
    });
}

std::optional<size_t> AACStreamDescriptor::FindLOASHeader(Bytes window, bool strict) {
    return loas_search_.Run(window, [&](Bytes frames) {
        return FollowFrames(frames, FramesRequired(window, frames, strict), loas_header);
    });
}

}  // namespace SPL_AAC
