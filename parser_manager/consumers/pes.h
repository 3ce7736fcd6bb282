#pragma once

#include "parser_manager/consumers/base.h"
#include "spl/ps/parser.h"

namespace parser_manager {

/// A unit is a PES packet, from its start code up to that of the next, with the time stamp of its own header.
class demux_mp2_CEventConsumerPES final : public demux_mp2_CEventConsumerBase {
public:
    using demux_mp2_CEventConsumerBase::demux_mp2_CEventConsumerBase;

    void Notify(const SPL::StreamStateHelper& source) override {
        const SPL::BaseEvent& event = source.GetCurrentEvent();
        if (event.GetState<SPL_PS::E_PESStreamState>() != SPL_PS::E_PESStreamState::pes_header) return;
        NoteHeader(event.GetPosition());
        EmitAccessUnit(event.GetPosition());
        header_ = event.GetHeader<SPL_PS::PSPesPacket>();
    }

    void Reset() override {
        demux_mp2_CEventConsumerBase::Reset();
        header_ = {};
    }

private:
    bool FillAccessUnit(au_struct& /*unit*/) override { return true; }

    void UpdateTimestamps(au_struct& unit) override {
        if (header_.HasValidPTS()) unit.pts = header_.GetPTS() * common::kTicksPerTimestamp;
    }

    /// Of the open unit.
    SPL_PS::PSPesPacket header_;
};

}  // namespace parser_manager
