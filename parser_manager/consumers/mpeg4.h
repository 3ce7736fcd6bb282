#pragma once

#include <array>

#include "parser_manager/consumers/video.h"
#include "spl/mpeg4/probe.h"

namespace parser_manager {

/// MPEG-4 Part 2 video: a unit is a VOP with the headers before it.
class demux_mp2_CEventConsumerMPEG4 final : public demux_mp2_CEventConsumerVideo {
public:
    explicit demux_mp2_CEventConsumerMPEG4(SideLists& lists)
        : demux_mp2_CEventConsumerVideo(lists, PictureOrder::by_picture_type) {}

    /// Takes the probe's headers. `frame_rate`, or 0, stands in for a rate that the layer does not fix.
    void InitFromDescriptor(const SPL_MPEG4::MPEG4StreamDescriptor& probe, double frame_rate);

    void Notify(const SPL::StreamStateHelper& source) override;
    void Reset() override;

private:
    void OnSequenceLevelHeader(int64_t position);
    void SetLayer(const SPL_MPEG4::MPEG4HdrVidObjLayer& layer);
    void OnGov(const SPL_MPEG4::MPEG4HdrGOV& header, int64_t position);
    void OnVop(const SPL_MPEG4::MPEG4HdrVidObjPlane& header, int64_t position);
    void EstimateFrameDuration(int32_t increment);

    bool FillAccessUnit(au_struct& unit) override;

    bool in_sequence_ = false;
    SPL_MPEG4::MPEG4HdrVidObjLayer layer_;
    SPL_MPEG4::MPEG4HdrGOV gov_;
    /// The open unit's.
    SPL_MPEG4::MPEG4HdrVidObjPlane vop_;
    /// The first two values of vop_time_increment above 0; 0 until they come.
    std::array<int32_t, 2> first_increments_{};
};

}  // namespace parser_manager
