#include "spl/dts/probe.h"

namespace SPL_DTS {
namespace {

using common::Bytes;
using SPL::AfterFailureOf;
using SPL::Chain;

/// How many frames without substreams make a DTS-HD stream.
constexpr size_t kChainLength = 5;
/// How many core frames like the first make a DTS stream, unless the window ends before them.
constexpr int kCoreMatchesNeeded = 6;

/// Stays at the first sync word that is undecided: what lies behind it may be the extension of the same frame.
template <typename Parser, typename Follow>
std::optional<size_t> FindChain(Parser& scanner, Bytes window, Follow&& follow) {
    scanner.ExtendData(window);
    for (Bytes frames; !(frames = scanner.FindNext()).empty();) {
        const Chain chain = follow(frames);
        if (chain == Chain::breaks) continue;
        scanner.WaitForMore();
        return chain == Chain::holds ? std::optional(scanner.GetUnitOffset()) : std::nullopt;
    }
    return std::nullopt;
}

Chain FollowCoreFrames(Bytes frames, size_t frame_size) {
    DTSHDFrame frame;
    for (size_t index = 1; index < kChainLength; ++index)
        if (!frame.Parse(common::drop(frames, index * frame_size))) return AfterFailureOf(frame);
    return Chain::holds;
}

}  // namespace

bool DTSStreamDescriptor::Probe(Bytes window, bool strict) {
    return Settle(FindChain(scanner_, window, [&](Bytes frames) { return Follow(frames, strict); }));
}

Chain DTSStreamDescriptor::Follow(Bytes frames, bool strict) {
    if (!header.Parse(frames)) return AfterFailureOf(header);
    for (int matches = 0;;) {
        frames = common::drop(frames, header.GetFrameSize());
        if (!strict) frames = frames.subspan(DTSParser::Find(frames));
        DTSHdr next;
        if (!next.Parse(frames)) return AfterFailureOf(next);
        const bool differs = DTSHdr::Differs(header, next);
        if (differs && strict) return Chain::breaks;
        header = next;
        if (differs) continue;

        // The frame that is kept must be whole.
        const size_t size = next.GetFrameSize();
        if (frames.size() < size) return Chain::undecided;
        if (++matches == kCoreMatchesNeeded || frames.size() < 2 * size) {
            StoreHeaderBytes(frames.first(size));
            return Chain::holds;
        }
    }
}

bool DTSHDStreamDescriptor::Probe(Bytes window, bool strict) {
    return Settle(
        FindChain(scanner_, window, [&](Bytes frames) { return Follow(frames, strict, /*has_ended=*/false); }));
}

bool DTSHDStreamDescriptor::ProbeShortStream(Bytes window) {
    return Settle(
        FindChain(scanner_, window, [&](Bytes frames) { return Follow(frames, /*strict=*/true, /*has_ended=*/true); }));
}

size_t DTSHDStreamDescriptor::GetChainEnd() const {
    return first_frame + (frame.HasSubStream() ? 1 : kChainLength) * frame.GetFrameSize();
}

Chain DTSHDStreamDescriptor::Follow(Bytes frames, bool strict, bool has_ended) {
    if (!frame.Parse(frames)) return AfterFailureOf(frame);
    const size_t size = frame.GetFrameSize();
    // Only the next bytes show whether this is all of a frame, and not its beginning or its tail.
    if (frames.size() == size && !has_ended) return Chain::undecided;
    const Chain chain = strict && !frame.HasSubStream() ? FollowCoreFrames(frames, size) : Chain::holds;
    if (chain == Chain::holds) StoreHeaderBytes(frames.first(size));
    return chain;
}

}  // namespace SPL_DTS
