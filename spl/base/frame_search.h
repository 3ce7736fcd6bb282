#pragma once

#include <algorithm>
#include <optional>
#include <vector>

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
        for (auto at = undecided_.begin(); at != undecided_.end();) {
            const Chain chain = follow(window.subspan(*at));
            if (chain == Chain::holds) return *at;
            at = chain == Chain::breaks ? undecided_.erase(at) : at + 1;
        }
        while (undecided_.size() < kMaxUndecided) {
            const size_t at = untried_ + Parser::Find(window.subspan(untried_));
            if (at >= window.size()) {
                // A sync word may have begun in the last bytes.
                untried_ = std::max(untried_, window.size() - std::min(window.size(), Parser::kSyncLength - 1));
                break;
            }
            const Chain chain = follow(window.subspan(at));
            if (chain == Chain::holds) return at;
            if (chain == Chain::undecided) undecided_.push_back(at);
            untried_ = at + 1;
        }
        return std::nullopt;
    }

private:
    /// In a flood of false sync words, the later ones wait until these have been decided.
    static constexpr size_t kMaxUndecided = 16;

    /// The sync words before `untried_` whose chains run out of the window.
    std::vector<size_t> undecided_;
    size_t untried_ = 0;
};

}  // namespace SPL
