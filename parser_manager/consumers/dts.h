// The consumers of DTS. Its units have no duration, so only those that begin a PES packet have a time.
#pragma once

#include <optional>

#include "parser_manager/consumers/base.h"

namespace parser_manager {

class demux_mp2_CEventConsumerDTS final : public demux_mp2_CEventConsumerBase {
public:
    using demux_mp2_CEventConsumerBase::demux_mp2_CEventConsumerBase;

    void Notify(const SPL::StreamStateHelper& source) override;

private:
    bool FillAccessUnit(au_struct& /*unit*/) override { return HasSeenHeader(); }
};

/// The parser reports a frame in parts: the core with the first substream, then each further substream.
class demux_mp2_CEventConsumerDTS_HD final : public demux_mp2_CEventConsumerBase {
public:
    /// `first_frame` shows what the stream's frames begin with.
    demux_mp2_CEventConsumerDTS_HD(SideLists& lists, common::Bytes first_frame);

    void Notify(const SPL::StreamStateHelper& source) override;
    void Reset() override;

private:
    /// The place of an element in its frame is nExtSSIndex, and this for the core.
    static constexpr int kCorePlace = -1;

    bool FillAccessUnit(au_struct& /*unit*/) override { return HasSeenHeader(); }

    int leading_place_ = kCorePlace;
    /// Of the last element.
    int last_place_ = kCorePlace;
    std::optional<int64_t> last_end_;
};

}  // namespace parser_manager
