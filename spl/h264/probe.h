#pragma once

#include "spl/base/detector.h"
#include "spl/h264/sei.h"
#include "spl/h264/slice.h"

namespace SPL_H264 {

/// Looks for an SPS or a subset SPS, a PPS, and then a slice that parses against them.
class H264StreamDescriptor : public SPL::BaseStreamDetector {
public:
    /// Without `strict` any NAL unit after the parameter sets will do in place of the slice.
    bool Probe(common::Bytes window, bool strict);

    /// Where the start code of `sps` is in the window.
    size_t GetSpsOffset() const { return sps_offset_; }
    /// Every valid set so far.
    const ParameterSets& GetParameterSets() const { return sets_; }

    // What has been parsed so far, whether or not that was enough.
    /// The first sequence parameter set of either kind.
    H264HdrSeqParSet sps;
    /// The first subset SPS before the slice, which shows that there is more than one view.
    H264HdrSubSetSeqParSet subset_sps;
    /// The SEI unit that directly follows the parameter sets.
    H264HdrSEI sei;
    H264HdrSlice slice;

private:
    enum class Awaited : uint8_t { sps, pps, end_of_headers, slice };

    // Each of these answers false when it needs more of the unit.
    bool OnUnit(common::Bytes window, common::Bytes unit);
    bool OnSequenceParameterSet(common::Bytes unit);
    bool OnSubsetSequenceParameterSet(common::Bytes unit);
    bool OnPictureParameterSet(common::Bytes unit);
    bool OnSei(common::Bytes unit);

    void BeginSequence(const H264HdrSeqParSet& first);
    void StartOver();

    H264Parser scanner_;
    ParameterSets sets_;
    Awaited awaited_ = Awaited::sps;
    size_t sps_offset_ = 0;
    // The decoder's headers in the window.
    std::optional<size_t> headers_begin_;
    size_t headers_end_ = 0;
};

}  // namespace SPL_H264
