/*
 * Turns HEVC parser events into units of one picture each. Notify routes an event to a handler
 * that closes the open unit first and then stores what the event says; FillAccessUnit later builds
 * the unit's fields from the stored slice, order count and SEI facts. The order matters, since
 * storing before closing would give the outgoing unit the next picture's data.
 */
#include "parser_manager/consumers/hevc.h"

#include <utility>

namespace parser_manager {
namespace {

using namespace SPL_HEVC;

// ITU-T H.265 table D.2.
PictureStructure StructureOf(uint32_t pic_struct) {
    switch (pic_struct) {
        case 1:
        case 9:
        case 11: return PictureStructure::top_field;
        case 2:
        case 10:
        case 12: return PictureStructure::bottom_field;
        // Values 7 and 8, which ask for a frame to be shown two or three times, land here too, so
        // such a unit still lasts a single frame duration.
        default: return PictureStructure::frame;
    }
}

uint32_t PictureFlagOf(SliceType type) {
    switch (type) {
        case SliceType::b: return AU_B_PICTURE;
        case SliceType::p: return AU_P_PICTURE;
        case SliceType::i: return AU_I_PICTURE;
        default: return 0;
    }
}

}  // namespace

void demux_mp2_CEventConsumerHEVC::InitFromDescriptor(const HEVCStreamDescriptor& probe, double frame_rate) {
    frame_duration_ = common::period_of(frame_rate);
    if (const THEVCHdrSPS* sps = probe.GetSps()) TakeFrameRate(*sps);
}

void demux_mp2_CEventConsumerHEVC::Notify(const SPL::StreamStateHelper& source) {
    const SPL::BaseEvent& event = source.GetCurrentEvent();
    const int64_t position = event.GetPosition();
    switch (event.GetState<_tagEventHEVCStreamState>()) {
        case _tagEventHEVCStreamState::sps: OnSps(*event.GetHeader<const THEVCHdrSPS*>(), position); break;
        case _tagEventHEVCStreamState::sei: OnSei(event.GetHeader<THEVCHdrSEI>(), position); break;
        case _tagEventHEVCStreamState::slice: OnSlice(event.GetHeader<THEVCHdrSlice>(), position); break;
        case _tagEventHEVCStreamState::vps:
        case _tagEventHEVCStreamState::pps:
        case _tagEventHEVCStreamState::access_unit_delimiter: CloseUnitBefore(position); break;
    }
}

void demux_mp2_CEventConsumerHEVC::Reset() {
    demux_mp2_CEventConsumerVideo::Reset();
    slice_.Reset();
    poc_ = {};
    recovery_point_pending_ = false;
    structure_ = PictureStructure::frame;
}

void demux_mp2_CEventConsumerHEVC::OnSps(const THEVCHdrSPS& sps, int64_t position) {
    CloseUnitBefore(position);
    pending_flags_ |= AU_SEQUENCE_START;
    TakeFrameRate(sps);
}

void demux_mp2_CEventConsumerHEVC::OnSei(const THEVCHdrSEI& sei, int64_t position) {
    // A suffix SEI follows slices of its own picture, so it must not close the unit.
    if (sei.nal_unit_type != NalType::prefix_sei) return;
    CloseUnitBefore(position);
    if (sei.Has(SPL_NAL::kRecoveryPoint)) recovery_point_pending_ = true;
    if (sei.Has(SPL_NAL::kPicTiming)) structure_ = StructureOf(sei.pic_timing.pic_struct);
}

void demux_mp2_CEventConsumerHEVC::OnSlice(const THEVCHdrSlice& slice, int64_t position) {
    // Later segments stay in the open unit, whose picture type is therefore that of the first
    // segment alone.
    if (!slice.first_slice_segment_in_pic_flag) return;
    CloseUnitBefore(position);
    // Has to follow the close, because FillAccessUnit reads `poc_` for the outgoing picture.
    ComputePoc(poc_, slice);
    slice_ = slice;
    picture_header_position_ = position;
}

void demux_mp2_CEventConsumerHEVC::TakeFrameRate(const THEVCHdrSPS& sps) {
    // Without a stated rate the earlier duration stays, be it from the caller or from a previous
    // SPS.
    if (const double frame_rate = sps.vui.GetFrameRate(); frame_rate > 0)
        frame_duration_ = common::period_of(frame_rate);
}

bool demux_mp2_CEventConsumerHEVC::FillAccessUnit(au_struct& unit) {
    if (!slice_.IsValid()) return false;
    slice_.Reset();

    unit.flags = PictureFlagOf(slice_.slice_type);
    if (slice_.IsIdr()) unit.flags |= AU_IDR;
    // This exchange and the one for `structure_` use up what the SEI said, so a next picture
    // without SEI is a frame and no recovery point.
    if (std::exchange(recovery_point_pending_, false)) unit.flags |= AU_RECOVERY_POINT;
    // Only the low 16 bits are kept: an order count of 40000 becomes -25536.
    unit.temporal_ref = static_cast<int16_t>(poc_.pic_order_cnt);
    unit.structure = std::exchange(structure_, PictureStructure::frame);
    unit.flags |= unit.structure == PictureStructure::frame ? AU_PROGRESSIVE : AU_TOP_FIELD_FIRST;
    return true;
}

double demux_mp2_CEventConsumerHEVC::GetFrameDuration(const au_struct& unit) const {
    // At 25 frames per second a frame lasts 40 ms and a field 20 ms.
    return unit.structure == PictureStructure::frame ? frame_duration_ : frame_duration_ / 2;
}

}  // namespace parser_manager
