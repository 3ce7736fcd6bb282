#pragma once

#include "parser_manager/consumers/base.h"

namespace parser_manager {

/// The consumer of a format whose frames each begin with a `Header`, which has `GetDuration()` in ticks (0 when it
/// does not tell) and the size of its frame. A frame header closes the unit before it.
template <typename Header, auto kGetSize = &Header::GetFrameSize>
class demux_mp2_CEventConsumerAudio : public demux_mp2_CEventConsumerBase {
public:
    using demux_mp2_CEventConsumerBase::demux_mp2_CEventConsumerBase;

    void Notify(const SPL::StreamStateHelper& source) override {
        const SPL::BaseEvent& event = source.GetCurrentEvent();
        const auto& header = event.GetHeader<Header>();
        const int64_t position = event.GetPosition();
        if (BeginsUnit(header)) {
            NoteHeader(position);
            CloseUnit(position);
            frame_duration_ = header.GetDuration();
        }
        frame_end_ = position + static_cast<int64_t>((header.*kGetSize)());
    }

    void Flush(int64_t end) override { CloseUnit(end); }

    void Reset() override {
        demux_mp2_CEventConsumerBase::Reset();
        frame_end_ = 0;
    }

protected:
    /// False for a frame that belongs with the one before.
    virtual bool BeginsUnit(const Header& /*header*/) { return true; }

private:
    bool FillAccessUnit(au_struct& /*unit*/) override { return HasSeenHeader(); }

    /// A frame is as long as its header says: bytes between its end and `next`, where the next frame or the data
    /// ends, belong to no unit.
    void CloseUnit(int64_t next) {
        const bool is_followed_by_gap = HasSeenHeader() && frame_end_ > pending_start_ && frame_end_ < next;
        EmitAccessUnit(is_followed_by_gap ? frame_end_ : next);
        if (is_followed_by_gap) PublishLeadingBytes(next);
    }

    /// Of the last frame whose header was seen.
    int64_t frame_end_ = 0;
};

}  // namespace parser_manager
