/*
 * Groups MPEG-4 Part 2 headers into units that hold one VOP each. Sequence, layer and GOV headers
 * leave pending flags and state for the VOP that follows; FillAccessUnit then describes the unit
 * from that VOP and from the layer and GOV in force. The frame duration comes from the layer, else
 * from the caller, else from the spacing of the first VOPs.
 */
#include "parser_manager/consumers/mpeg4.h"

#include <algorithm>
#include <cstdlib>

#include "parser_manager/consumers/mpeg_header_classes.h"

namespace parser_manager {

using namespace SPL_MPEG4;

void demux_mp2_CEventConsumerMPEG4::InitFromDescriptor(const MPEG4StreamDescriptor& probe, double frame_rate) {
    frame_duration_ = common::period_of(frame_rate);
    // A valid layer sets this as well, so either header in the probe lets GOVs count from the
    // start.
    in_sequence_ = probe.sequence.IsValid();
    if (probe.layer.IsValid()) SetLayer(probe.layer);
}

void demux_mp2_CEventConsumerMPEG4::Notify(const SPL::StreamStateHelper& source) {
    const SPL::BaseEvent& event = source.GetCurrentEvent();
    switch (event.GetState<E_MPEG4StreamState>()) {
        case E_MPEG4StreamState::visual_object_sequence:
            OnSequenceLevelHeader(event.GetPosition());
            in_sequence_ = true;
            break;
        case E_MPEG4StreamState::video_object: OnSequenceLevelHeader(event.GetPosition()); break;
        case E_MPEG4StreamState::video_object_layer:
            OnSequenceLevelHeader(event.GetPosition());
            SetLayer(event.GetHeader<MPEG4HdrVidObjLayer>());
            break;
        case E_MPEG4StreamState::gov: OnGov(event.GetHeader<MPEG4HdrGOV>(), event.GetPosition()); break;
        case E_MPEG4StreamState::vop: OnVop(event.GetHeader<MPEG4HdrVidObjPlane>(), event.GetPosition()); break;
        default: break;
    }
}

// `layer_` and `in_sequence_` stay, so that VOPs can be read on without new headers. The collected
// increments go, because they need not be neighbours of those that come next.
void demux_mp2_CEventConsumerMPEG4::Reset() {
    demux_mp2_CEventConsumerVideo::Reset();
    vop_.Reset();
    first_increments_ = {};
}

void demux_mp2_CEventConsumerMPEG4::OnSequenceLevelHeader(int64_t position) {
    OnHeaderOfClass(position, kSequenceClass, kSequenceClass);
    pending_flags_ |= AU_SEQUENCE_START;
}

void demux_mp2_CEventConsumerMPEG4::SetLayer(const MPEG4HdrVidObjLayer& layer) {
    layer_ = layer;
    in_sequence_ = true;
    if (layer.GetFrameRate() > 0) frame_duration_ = common::period_of(layer.GetFrameRate());
}

void demux_mp2_CEventConsumerMPEG4::OnGov(const MPEG4HdrGOV& header, int64_t position) {
    // A GOV counts only after a sequence or layer header; OnVop makes no such demand.
    if (!in_sequence_) return;
    OnHeaderOfClass(position, kGopClass, kGopClass);
    gov_ = header;
    pending_flags_ |= AU_GOP_START;
}

void demux_mp2_CEventConsumerMPEG4::OnVop(const MPEG4HdrVidObjPlane& header, int64_t position) {
    OnHeaderOfClass(position, kPictureClass + 1, kPictureClass);
    vop_ = header;
    picture_header_position_ = position;
    // An increment of 0 is passed over, because `first_increments_` uses 0 to mark an empty slot.
    if (frame_duration_ == 0 && header.vop_time_increment != 0)
        EstimateFrameDuration(static_cast<int32_t>(header.vop_time_increment));
}

/// VOPs come out of order, and their increments start over each second, so it takes three to find two neighbours.
void demux_mp2_CEventConsumerMPEG4::EstimateFrameDuration(int32_t increment) {
    auto& [first, second] = first_increments_;
    if (second == 0) {
        (first == 0 ? first : second) = increment;
        return;
    }
    // The smallest gap among the three counts as one frame. Increments of 3, 1 and 2 have gaps of
    // 2, 1 and 1; with a resolution of 25 the duration is 1/25 of a second, in ticks.
    const int32_t step =
        std::min({std::abs(first - second), std::abs(first - increment), std::abs(second - increment)});
    frame_duration_ = 1.0 * common::kTicksPerSecond * step / layer_.vop_time_increment_resolution;
}

bool demux_mp2_CEventConsumerMPEG4::FillAccessUnit(au_struct& unit) {
    if (!vop_.IsValid()) return false;
    vop_.Reset();

    switch (vop_.vop_coding_type) {
        case VopType::i: unit.flags = AU_I_PICTURE; break;
        case VopType::p: unit.flags = AU_P_PICTURE; break;
        case VopType::b: unit.flags = AU_B_PICTURE; break;
        // A sprite VOP gets none of the three picture type flags.
        case VopType::sprite: break;
    }
    unit.flags |= layer_.interlaced ? AU_INTERLACED : AU_PROGRESSIVE;
    unit.structure = PictureStructure::frame;
    unit.vop_time = vop_.vop_time_increment;
    // `gov_` outlives its unit, so the pending flag is what tells whether a GOV came with this
    // one. Its time code has hours, minutes and seconds but no picture number.
    if ((pending_flags_ & AU_GOP_START) != 0) {
        unit.tc = {gov_.time_code_hours, gov_.time_code_minutes, gov_.time_code_seconds};
        if (gov_.closed_gov) unit.flags |= AU_CLOSED_GOP;
    }
    return true;
}

}  // namespace parser_manager
