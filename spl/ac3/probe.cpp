#include "spl/ac3/probe.h"

#include <bit>

namespace SPL_AC3 {
namespace {

using common::Bytes;
using SPL::Chain;

constexpr size_t kStoredHeaderSize = 20;
/// So many frames in a row are a stream, whichever substreams they are of.
constexpr int kMaxChainLength = 32;
/// How many more frames of the selected program make a stream, unless the window ends before them: for plain AC-3,
/// and where E-AC-3 takes part.
constexpr int kAc3MatchesNeeded = 6;
constexpr int kEac3MatchesNeeded = 2;

// The locations of a chanmap (A/52 table E2.5).
constexpr uint16_t kLeftAndRight = 0xA000;
constexpr uint16_t kCentre = 0x4000;
constexpr uint16_t kLeftSurround = 0x1000;
constexpr uint16_t kBothSurrounds = 0x1800;
constexpr uint16_t kLfe = 0x0001;
/// Lc/Rc, Lrs/Rrs, Lsd/Rsd, Lw/Rw, Vhl/Vhr and Lts/Rts.
constexpr uint16_t kPairs = 0x0674;

constexpr uint16_t kLocationsOfAcmod[] = {
    0,
    kCentre,
    kLeftAndRight,
    kLeftAndRight | kCentre,
    kLeftAndRight | kLeftSurround,
    kLeftAndRight | kCentre | kLeftSurround,
    kLeftAndRight | kBothSurrounds,
    kLeftAndRight | kCentre | kBothSurrounds,
};

/// A dependent substream's channel at a location that the independent one has replaces that.
uint32_t CountAddedChannels(const AC3Hdr& independent, uint32_t chanmap) {
    const uint32_t occupied = kLocationsOfAcmod[independent.acmod] | (independent.lfeon ? kLfe : 0);
    const uint32_t added = chanmap & ~occupied;
    return static_cast<uint32_t>(std::popcount(added) + std::popcount(added & kPairs));
}

}  // namespace

bool AC3StreamDescriptor::Probe(Bytes window, bool strict) {
    const std::optional<size_t> found = search_.Run(window, [&](Bytes frames) { return Follow(frames, strict); });
    if (found) SelectProgram(selected_);
    return Settle(found, window, kStoredHeaderSize);
}

bool AC3StreamDescriptor::SelectProgram(size_t substreamid) {
    if (substreamid >= programs_.size() || !programs_[substreamid].header.IsValid()) return false;
    selected_ = substreamid;
    UpdateSummary();
    return true;
}

Chain AC3StreamDescriptor::Follow(Bytes frames, bool strict) {
    AC3Hdr first;
    if (!first.Parse(frames)) return SPL::AfterFailureOf(first);
    if (first.IsDependentSubstream()) return Chain::breaks;
    programs_ = {};
    selected_ = first.substreamid;
    is_core_with_dependents = false;

    Enter(first);
    AC3Hdr frame = first;
    for (int length = 1, matches = 0; length < kMaxChainLength; ++length) {
        frames = common::drop(frames, frame.GetFrameSize());
        if (!strict) frames = frames.subspan(AC3Parser::Find(frames));
        if (!frame.Parse(frames) || !AC3Hdr::Matches(first, frame))
            return !strict ? Chain::holds : SPL::AfterFailureOf(frame);
        if (!Enter(frame)) continue;
        const bool takes_eac3 = frame.IsEAC3() || is_core_with_dependents;
        const size_t program_frame_size = programs_[current_].header.GetFrameSize();
        if (++matches == (takes_eac3 ? kEac3MatchesNeeded : kAc3MatchesNeeded) ||
            frames.size() < 2 * program_frame_size)
            return Chain::holds;
    }
    return Chain::holds;
}

/// True when the frame is one of an independent substream of the selected program.
bool AC3StreamDescriptor::Enter(const AC3Hdr& frame) {
    if (frame.IsDependentSubstream()) {
        ac3_substream_struct& program = programs_[current_];
        if (!program.dependents[frame.substreamid].IsValid()) program.dependents[frame.substreamid] = frame;
        is_core_with_dependents = is_core_with_dependents || !program.header.IsEAC3();
        return false;
    }
    current_ = frame.substreamid;
    selected_ = std::min(selected_, current_);
    if (!programs_[current_].header.IsValid()) programs_[current_].header = frame;
    return current_ == selected_;
}

void AC3StreamDescriptor::UpdateSummary() {
    const ac3_substream_struct& program = programs_[selected_];
    header = program.header;
    frame_size = header.frame_size;
    bit_rate = header.bit_rate;
    uint32_t chanmap = 0;
    for (const AC3Hdr& dependent : program.dependents) {
        frame_size += dependent.frame_size;
        bit_rate += dependent.bit_rate;
        chanmap |= dependent.chanmap;
    }
    channels = header.channels + CountAddedChannels(header, chanmap);
}

}  // namespace SPL_AC3
