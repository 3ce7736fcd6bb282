#pragma once

#include <algorithm>
#include <array>

#include "common/bytes.h"
#include "container/mpeg/pes.h"

namespace container {

/// Gathers the first bytes of a PES packet or section where they lie in more than one transport packet.
class HeaderAssembler {
public:
    /// The longest PES header, and the sub-header that some formats put behind it.
    static constexpr size_t kCapacity = kMaxPesHeaderSize + 8;

    /// Takes bytes from the front of `payload` until it has as many as `needed(bytes so far)` asks for.
    /// False when the payload is used up before that.
    template <typename Needed>
    bool gather(common::Bytes& payload, Needed&& needed) {
        for (size_t wanted = needed(bytes()); size_ < wanted; wanted = needed(bytes())) {
            if (payload.empty()) return false;
            const common::Bytes taken = common::take(payload, wanted - size_);
            std::copy(taken.begin(), taken.end(), &bytes_[size_]);
            size_ += taken.size();
            payload = payload.subspan(taken.size());
        }
        return true;
    }

    common::Bytes bytes() const { return {bytes_.data(), size_}; }
    void clear() { size_ = 0; }

private:
    std::array<uint8_t, kCapacity> bytes_{};
    size_t size_ = 0;
};

}  // namespace container
