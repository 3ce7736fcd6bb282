// The consumers of DTS. Units that do not begin a PES packet get their time from the durations of the frames before.
#pragma once

#include <optional>

#include "common/host.h"
#include "parser_manager/consumers/audio.h"
#include "spl/dts/core.h"

namespace parser_manager {

class demux_mp2_CEventConsumerDTS final : public demux_mp2_CEventConsumerAudio<SPL_DTS::DTSHdr> {
public:
    /// `host` takes the warning about frames of an unusual length.
    demux_mp2_CEventConsumerDTS(SideLists& lists, const common::Host* host)
        : demux_mp2_CEventConsumerAudio(lists), host_(host) {}

    void Notify(const SPL::StreamStateHelper& source) override;

private:
    const common::Host* host_;
    /// Once for each stream, and not again after a seek.
    bool warned_ = false;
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
