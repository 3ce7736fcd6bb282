#pragma once

#include <optional>

#include "parser_manager/consumers/base.h"

namespace parser_manager {

/// Where the payload of an entry ends: after its announced length, or at the next entry if that comes first, as it does
/// when packets were lost. Nothing while an unbounded payload has no successor.
std::optional<int64_t> FindPayloadEnd(const SideLists::PrivateHeaderList& headers, size_t index);

/// Publishes each PES payload of PCM samples or AES3 words as one unit. Bytes that are of no payload are dropped.
class demux_mp2_CEventConsumerPCM final : public demux_mp2_CEventConsumerBase {
public:
    demux_mp2_CEventConsumerPCM(SideLists& lists, const init_struct& format)
        : demux_mp2_CEventConsumerBase(lists), block_align_(format.block_align), sample_rate_(format.pcm_rate) {}

    void Notify(const SPL::StreamStateHelper& /*source*/) override {}
    void OnPayload(int64_t end) override;
    /// A payload that falls short of its announced length is not published.
    void Flush(int64_t end) override;

private:
    bool FillAccessUnit(au_struct& /*unit*/) override { return true; }
    void UpdateTimestamps(au_struct& unit) override;

    void EmitBlock(int64_t end);
    void DropBytes(int64_t end);

    uint32_t block_align_;
    uint32_t sample_rate_;
};

}  // namespace parser_manager
