#pragma once

#include "parser_manager/consumers/base.h"

namespace parser_manager {

/// The consumer of a format whose frames each begin with a `Header`, which has `GetDuration()` in ticks (0 when it
/// does not tell). A frame header closes the unit before it.
template <typename Header>
class demux_mp2_CEventConsumerAudio : public demux_mp2_CEventConsumerBase {
public:
    using demux_mp2_CEventConsumerBase::demux_mp2_CEventConsumerBase;

    void Notify(const SPL::StreamStateHelper& source) override {
        const SPL::BaseEvent& event = source.GetCurrentEvent();
        const auto& header = event.GetHeader<Header>();
        if (!BeginsUnit(header)) return;
        NoteHeader(event.GetPosition());
        EmitAccessUnit(event.GetPosition());
        frame_duration_ = header.GetDuration();
    }

protected:
    /// False for a frame that belongs with the one before.
    virtual bool BeginsUnit(const Header& /*header*/) { return true; }

private:
    bool FillAccessUnit(au_struct& /*unit*/) override { return HasSeenHeader(); }
};

}  // namespace parser_manager
