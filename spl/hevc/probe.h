#pragma once

#include <map>

#include "spl/base/detector.h"
#include "spl/h264/scanner.h"
#include "spl/hevc/sei.h"
#include "spl/hevc/slice.h"

namespace SPL_HEVC {

/// Looks for a video, a sequence and a picture parameter set, in this order, and a slice after them. An invalid unit
/// on the way starts the search over. The header bytes are all the sets that came before that slice.
class HEVCStreamDescriptor : public SPL::BaseStreamDetector {
public:
    /// With `strict` the window's last unit counts as whole.
    bool Probe(common::Bytes window, bool strict);

    // What has been parsed so far, whether or not that was enough.
    const ParameterSets& GetParameterSets() const { return sets_; }
    /// The sets of the first slice, or else the last that were met. Neither is null after a detection.
    const THEVCHdrVPS* GetVps() const { return vps_; }
    const THEVCHdrSPS* GetSps() const { return sps_; }

private:
    enum class State : uint8_t { waiting_for_vps, vps_seen, sps_seen, pps_seen };

    /// Whether the unit is valid.
    bool OnWholeUnit(common::Bytes unit);
    template <typename Set>
    bool OnParameterSet(const Set* set, common::Bytes unit, State needed, State reached);
    void Detect();

    SPL_H264::H264Parser scanner_;
    State state_ = State::waiting_for_vps;
    ParameterSets sets_;
    /// The NAL units of the sets by their type and id, which is the order that a decoder needs them in.
    std::map<std::pair<NalType, uint32_t>, std::vector<uint8_t>> nal_units_;
    const THEVCHdrVPS* vps_ = nullptr;
    const THEVCHdrSPS* sps_ = nullptr;
    THEVCHdrSlice slice_;
    THEVCHdrSEI sei_;
};

}  // namespace SPL_HEVC
