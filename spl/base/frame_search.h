#pragma once

#include <algorithm>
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
        const size_t first = retries_ <= kFreeRetries + window.size() / kBytesPerRetry ? settled_ : tried_;
        bool all_settled = first == settled_;
        for (size_t at = first; (at += Parser::Find(window.subspan(at))) < window.size(); ++at) {
            if (all_settled) settled_ = at;
            if (at < tried_) ++retries_;
            tried_ = std::max(tried_, at);
            const Chain chain = follow(window.subspan(at));
            if (chain == Chain::holds) return at;
            all_settled = all_settled && chain == Chain::breaks;
        }
        if (all_settled && window.size() >= Parser::kSyncLength) settled_ = window.size() - Parser::kSyncLength + 1;
        return std::nullopt;
    }

private:
    /// Far more than any real stream needs. Among a flood of false sync words, the undecided ones wait their turn.
    static constexpr size_t kFreeRetries = 4096;
    static constexpr size_t kBytesPerRetry = 16;

    /// Every chain before this offset has broken.
    size_t settled_ = 0;
    /// The last sync word that has been followed.
    size_t tried_ = 0;
    size_t retries_ = 0;
};

}  // namespace SPL
