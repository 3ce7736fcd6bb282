#pragma once

#include <utility>

#include "parser_manager/consumers/video.h"

namespace parser_manager {

/// JPEG 2000: a unit runs from the start of one codestream to the start of the next.
class demux_mp2_CEventConsumerJ2K final : public demux_mp2_CEventConsumerVideo {
public:
    /// A codestream says nothing about time, so the frame rate, or 0, has to be given.
    demux_mp2_CEventConsumerJ2K(SideLists& lists, double frame_rate)
        : demux_mp2_CEventConsumerVideo(lists, PictureOrder::by_picture_type) {
        frame_duration_ = common::period_of(frame_rate);
    }

    void Notify(const SPL::StreamStateHelper& source) override {
        CloseUnitBefore(source.GetCurrentEvent().GetPosition());
        in_codestream_ = true;
    }

    void Reset() override {
        demux_mp2_CEventConsumerVideo::Reset();
        in_codestream_ = false;
    }

private:
    bool FillAccessUnit(au_struct& unit) override {
        unit.flags = AU_RECOVERY_POINT | AU_I_PICTURE | AU_IDR;
        return std::exchange(in_codestream_, false);
    }

    bool in_codestream_ = false;
};

}  // namespace parser_manager
