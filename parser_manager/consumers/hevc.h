#pragma once

#include "parser_manager/consumers/video.h"
#include "spl/hevc/parser.h"
#include "spl/hevc/probe.h"

namespace parser_manager {

/// HEVC: a unit is one picture, be it a frame or a field, with the NAL units that go with it (ITU-T H.265 7.4.2.4.4).
class demux_mp2_CEventConsumerHEVC final : public demux_mp2_CEventConsumerVideo {
public:
    explicit demux_mp2_CEventConsumerHEVC(SideLists& lists)
        : demux_mp2_CEventConsumerVideo(lists, PictureOrder::by_order_count) {}

    /// `frame_rate` counts when the probe's sequence parameter set states none.
    void InitFromDescriptor(const SPL_HEVC::HEVCStreamDescriptor& probe, double frame_rate);

    void Notify(const SPL::StreamStateHelper& source) override;
    void Reset() override;

private:
    void OnSps(const SPL_HEVC::THEVCHdrSPS& sps, int64_t position);
    void OnSei(const SPL_HEVC::THEVCHdrSEI& sei, int64_t position);
    void OnSlice(const SPL_HEVC::THEVCHdrSlice& slice, int64_t position);
    void TakeFrameRate(const SPL_HEVC::THEVCHdrSPS& sps);

    bool FillAccessUnit(au_struct& unit) override;
    double GetFrameDuration(const au_struct& unit) const override;

    /// The open unit's first slice segment; not valid until it has one.
    SPL_HEVC::THEVCHdrSlice slice_;
    SPL_HEVC::hevc_poc_state_t poc_;
    bool recovery_point_pending_ = false;
    PictureStructure structure_ = PictureStructure::frame;
};

}  // namespace parser_manager
