// The consumers of DTS. Its units have no duration, so only those that begin a PES packet have a time.
#pragma once

#include "parser_manager/consumers/base.h"

namespace parser_manager {

class demux_mp2_CEventConsumerDTS final : public demux_mp2_CEventConsumerBase {
public:
    using demux_mp2_CEventConsumerBase::demux_mp2_CEventConsumerBase;

    void Notify(const SPL::StreamStateHelper& source) override;

private:
    bool FillAccessUnit(au_struct& /*unit*/) override { return HasSeenHeader(); }
};

class demux_mp2_CEventConsumerDTS_HD final : public demux_mp2_CEventConsumerBase {
public:
    using demux_mp2_CEventConsumerBase::demux_mp2_CEventConsumerBase;

    void Notify(const SPL::StreamStateHelper& source) override;

private:
    bool FillAccessUnit(au_struct& /*unit*/) override { return HasSeenHeader(); }

    /// The highest nExtSSIndex in the open unit.
    uint32_t last_substream_ = 0;
};

}  // namespace parser_manager
