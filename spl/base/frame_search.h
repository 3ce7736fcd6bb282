#pragma once

#include <optional>

#include "common/bytes.h"

namespace SPL {

/// What a probe makes of the frames that begin at a sync word.
enum class Chain : uint8_t { holds, breaks, undecided };

/// Finds the first sync word of a growing window at which a chain of frames holds. One whose chain broke is not
/// tried again.
template <typename Parser>
class FrameSearch {
public:
    /// `follow` takes the window from a sync word on and returns a Chain. The result is that sync word's offset.
    template <typename Follow>
    std::optional<size_t> Run(common::Bytes window, Follow&& follow) {
        bool all_settled = true;
        for (size_t at = settled_; (at += Parser::Find(window.subspan(at))) < window.size(); ++at) {
            if (all_settled) settled_ = at;
            const Chain chain = follow(window.subspan(at));
            if (chain == Chain::holds) return at;
            all_settled = all_settled && chain == Chain::breaks;
        }
        if (all_settled && window.size() >= Parser::kSyncLength) settled_ = window.size() - Parser::kSyncLength + 1;
        return std::nullopt;
    }

private:
    size_t settled_ = 0;
};

}  // namespace SPL
