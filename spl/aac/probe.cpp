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

/// Only the payloads tell of SBR, parametric stereo and the channels of configuration 0. A frame whose first raw data
/// block does not parse tells nothing; each is walked with what those before it have set up.
void TakeSignalling(Bytes frames, AACHdr& first) {
    AACHdr frame;
    for (int count = 0; count < kFullChainLength; ++count) {
        if (frame.Parse(frames, /*deep=*/true)) {
            first.MergeFrame(frame);
            if (first.coded_channels == 0) first.coded_channels = frame.coded_channels;
        } else if (frame.NeedMoreData()) {
            return;
        }
        frames = common::drop(frames, frame.GetFrameLength());
    }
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
    // Headers that chain are the stream, whatever their payloads hold: encrypted or damaged frames are frames too.
    const std::optional<size_t> found = adts_search_.Run(window, [&](Bytes frames) {
        return FollowFrames(frames, FramesRequired(window, frames, strict), adts_header, /*deep=*/false);
    });
    if (found) TakeSignalling(window.subspan(*found), adts_header);
    return found;
}

std::optional<size_t> AACStreamDescriptor::FindLOASHeader(Bytes window, bool strict) {
    return loas_search_.Run(window, [&](Bytes frames) {
        return FollowFrames(frames, FramesRequired(window, frames, strict), loas_header);
    });
}

}  // namespace SPL_AAC
