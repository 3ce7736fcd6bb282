#pragma once

#include <optional>
#include <utility>

#include "parser_manager/consumers/video.h"
#include "spl/h264/probe.h"
#include "spl/h264/state_slices.h"

namespace parser_manager {

/// H.264 and MVC: a unit is a frame or a pair of fields, with the NAL units before it.
///
/// Only a slice tells whether the NAL units before it began a new frame, or led to a second field, another view or
/// more of the same picture. Until then what they say waits in a record of its own.
class demux_mp2_CEventConsumerH264 final : public demux_mp2_CEventConsumerVideo {
public:
    /// With `mvc_combined` the dependent views stay in the unit of their base view.
    demux_mp2_CEventConsumerH264(SideLists& lists, bool mvc_combined)
        : demux_mp2_CEventConsumerVideo(lists, PictureOrder::by_order_count), mvc_combined_(mvc_combined) {}

    /// Takes the frame duration from `frame_rate`, the rate that the stream was opened with, or else from the SPS.
    void InitFromDescriptor(const SPL_H264::H264StreamDescriptor& probe, double frame_rate);

    void Notify(const SPL::StreamStateHelper& source) override;
    void Reset() override;

private:
    struct UnitRecord {
        au_struct unit;
        int64_t start = 0;
        int64_t first_slice = 0;
        /// What holds from this unit on; 0 when that does not change.
        double frame_duration = 0;
    };

    /// time_scale and num_units_in_tick.
    using Clock = std::pair<uint32_t, uint32_t>;

    /// The record for a NAL unit that may belong to the next unit.
    UnitRecord& OpenAURecord(int64_t position);
    void OnSequenceParameterSet(const SPL_H264::H264HdrSeqParSet& sps, UnitRecord& record);
    void OnSEI(const SPL_H264::H264HdrSEI& sei, UnitRecord& record);
    void OnPicTiming(const SPL_H264::PicTiming& timing, const SPL_H264::H264HdrSeqParSet& sps, UnitRecord& record);
    void MeasureFrameDuration(uint32_t ticks, const SPL_H264::VuiParameters& vui, UnitRecord& record);
    void OnSlice(const SPL_H264::H264HdrSlice& slice, int64_t position);

    bool FillAccessUnit(au_struct& unit) override;
    double GetFrameDuration(const au_struct& unit) const override;

    bool mvc_combined_;
    /// Combined views only: between the delimiter of a dependent view and its first slice.
    bool in_dependent_headers_ = false;
    SPL_H264::H264StateSlices slices_;
    /// The open unit, which has slices, and the NAL units since its last slice.
    std::optional<UnitRecord> current_;
    std::optional<UnitRecord> next_;
    std::optional<uint32_t> cpb_removal_delay_;
    /// The clock for which the frame duration was last measured.
    std::optional<Clock> measured_clock_;
};

}  // namespace parser_manager
