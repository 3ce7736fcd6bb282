#pragma once

#include <utility>

#include "parser_manager/consumers/audio.h"
#include "spl/ac3/parser.h"

namespace parser_manager {

/// A unit holds a frame of every substream. The independent ones come in the order of their ids, each followed by its
/// dependents (ATSC A/52 E.3.8).
class demux_mp2_CEventConsumerAC3 final : public demux_mp2_CEventConsumerAudio<SPL_AC3::AC3Hdr> {
public:
    using demux_mp2_CEventConsumerAudio::demux_mp2_CEventConsumerAudio;

    void Reset() override {
        demux_mp2_CEventConsumerAudio::Reset();
        last_independent_id_ = SPL_AC3::AC3Hdr::kSubstreams;
    }

private:
    bool BeginsUnit(const SPL_AC3::AC3Hdr& header) override {
        if (header.IsDependentSubstream()) return false;
        return header.substreamid <= std::exchange(last_independent_id_, header.substreamid);
    }

    size_t last_independent_id_ = SPL_AC3::AC3Hdr::kSubstreams;
};

}  // namespace parser_manager
