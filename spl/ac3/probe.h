#pragma once

#include <array>

#include "spl/ac3/parser.h"
#include "spl/base/frame_detector.h"

namespace SPL_AC3 {

/// A program: the first header of an independent substream and of each that depends on it, by substreamid. The header
/// of a substream that is not there is not valid.
struct ac3_substream_struct {
    AC3Hdr header;
    std::array<AC3Hdr, AC3Hdr::kSubstreams> dependents;
};

class AC3StreamDescriptor : public SPL::FrameStreamDetector {
public:
    /// Strict: looks for frames that each begin where the one before ends, until six more frames of plain AC-3 have
    /// come, or the program with the lowest id has come round twice more where E-AC-3 takes part, or the window ends
    /// after at least one of them. Otherwise one frame is enough, and other bytes may lie between frames.
    bool Probe(common::Bytes window, bool strict);
    /// Has the summary describe another program than that with the lowest id. False when there is no such program.
    bool SelectProgram(size_t substreamid);

    /// The selected program's independent substream.
    AC3Hdr header;
    /// The summary: that substream together with its dependents.
    uint32_t channels = 0;
    uint32_t frame_size = 0;
    uint32_t bit_rate = 0;
    /// Dependent E-AC-3 substreams go with a plain AC-3 frame.
    bool is_core_with_dependents = false;

private:
    SPL::Chain Follow(common::Bytes frames, bool strict);
    bool Enter(const AC3Hdr& frame);
    void UpdateSummary();

    SPL::FrameSearch<AC3Parser> search_;
    std::array<ac3_substream_struct, AC3Hdr::kSubstreams> programs_;
    size_t selected_ = 0;
    /// The program of the latest independent frame.
    size_t current_ = 0;
};

}  // namespace SPL_AC3
