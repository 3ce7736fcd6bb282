/*
 * Passes on data that has no parser: whenever the stream has grown, the bytes since the last piece
 * become one unit, with the time stamp and file position that the side lists hold for them.
 */
#pragma once

#include "parser_manager/consumers/base.h"

namespace parser_manager {

/// Publishes opaque data piece by piece, as it arrives.
class demux_mp2_CEventConsumerBinary final : public demux_mp2_CEventConsumerBase {
public:
    using demux_mp2_CEventConsumerBase::demux_mp2_CEventConsumerBase;

    void Notify(const SPL::StreamStateHelper& /*source*/) override {}
    void OnPayload(int64_t end) override { EmitChunk(end); }

private:
    bool FillAccessUnit(au_struct& /*unit*/) override { return true; }

    void EmitChunk(int64_t end) {
        au_struct unit;
        if (!DescribeUnit(unit, end)) return;
        lists_.PopTimestamps(unit);
        lists_.MapFilePosition(unit);
        // Comes after both lookups, which still need the entries. Whatever remains, private
        // headers and markers included, is dropped and does not reach a later piece.
        lists_.Clear();
        pending_start_ = end;
        Publish(unit);
    }
};

}  // namespace parser_manager
