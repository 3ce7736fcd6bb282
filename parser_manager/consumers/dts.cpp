/*
 * Finds the frame boundaries of DTS and DTS-HD streams. The plain consumer leaves them to the
 * audio base and adds a warning about unusual sample counts. The HD consumer gets frames in parts
 * and compares the place of each part with the place that frames begin with, closing the open unit
 * when a new frame starts.
 */
#include "parser_manager/consumers/dts.h"

#include <utility>

#include "spl/dts/frame.h"

namespace parser_manager {

void demux_mp2_CEventConsumerDTS::Notify(const SPL::StreamStateHelper& source) {
    constexpr uint32_t kUsualSampleCount = 512;

    demux_mp2_CEventConsumerAudio::Notify(source);
    const uint32_t samples = source.GetCurrentEvent().GetHeader<SPL_DTS::DTSHdr>().GetSampleCount();
    // The exchange stands last so that warned_ is set only when a warning is really given.
    if (samples != kUsualSampleCount && host_ && !std::exchange(warned_, true))
        host_->warning("DTS frame sample count %d", static_cast<int>(samples));
}

demux_mp2_CEventConsumerDTS_HD::demux_mp2_CEventConsumerDTS_HD(SideLists& lists, common::Bytes first_frame)
    : demux_mp2_CEventConsumerBase(lists) {
    if (SPL_DTS::DTSHDSubStreamHeader header; header.Parse(first_frame))
        leading_place_ = static_cast<int>(header.nExtSSIndex);
}

void demux_mp2_CEventConsumerDTS_HD::Notify(const SPL::StreamStateHelper& source) {
    const SPL::BaseEvent& event = source.GetCurrentEvent();
    const auto& part = event.GetHeader<SPL_DTS::DTSHDFrame>();
    const int64_t position = event.GetPosition();
    const int last_place = part.HasSubStream() ? static_cast<int>(part.FirstValidSubStream().nExtSSIndex) : kCorePlace;
    // With leading_place_ 0, the places 0, 1, 0, 1 make two frames. If frames now start at 1, two
    // adjoining parts of place 1 show it: the second does not lie above the first, so it begins a
    // frame.
    const int place = part.core.IsValid() ? kCorePlace : last_place;
    // Any other part goes on with the open frame, or is the tail of one whose start is missing.
    const bool begins_frame = place <= leading_place_ || (position == last_end_ && place <= last_place_);
    last_place_ = last_place;
    last_end_ = position + static_cast<int64_t>(part.GetFrameSize());
    if (!begins_frame) return;
    leading_place_ = place;
    NoteHeader(position);
    EmitAccessUnit(position);
    // Set after the emit, so that the closed unit keeps the duration of its own frame.
    frame_duration_ = part.GetDuration();
}

void demux_mp2_CEventConsumerDTS_HD::Reset() {
    demux_mp2_CEventConsumerBase::Reset();
    // Positions restart at 0, so an old end could match a new part by chance.
    last_end_.reset();
}

}  // namespace parser_manager
