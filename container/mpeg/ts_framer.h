#pragma once

#include <optional>

#include "container/input/reader.h"
#include "container/input/search.h"
#include "container/mpeg/ts_packet.h"

namespace container {

/// Cuts a reader's bytes into transport packets, over the extra bytes between them and over damage.
class TsFramer {
public:
    /// `stride` is the distance between sync bytes: 188, 192 or 204.
    explicit TsFramer(size_t stride) : stride_(stride) {}

    /// After a seek: the next sync byte counts only if it repeats one and two strides later.
    void reset() {
        gap_ = 0;
        in_sync_ = false;
    }

    /// The reader is known to stand before a packet's extra bytes, so the sync byte after them counts at once.
    void assume_sync() {
        gap_ = stride_ - kTsPacketSize;
        in_sync_ = true;
    }

    /// Consumes the next packet that begins at or before `last`. Nothing at the end of the data or on a failure;
    /// a packet that the end cuts is returned only when its rest cannot follow.
    std::optional<TsPacket> next(Reader& reader, int64_t last = kNoLimit) {
        const std::optional<TsPacket> packet = next_if(reader, last, [](const TsPacket&) { return true; });
        return packet ? packet : search(reader, last);
    }

    /// The same for a packet that `is_wanted`, if it is buffered and lies where it should. Earlier packets stay valid.
    template <typename IsWanted>
    std::optional<TsPacket> next_if(Reader& reader, int64_t last, IsWanted&& is_wanted) {
        const common::Bytes bytes = reader.peek(0);
        if (!in_sync_ || bytes.size() < gap_ + kTsPacketSize || bytes[gap_] != kTsSyncByte) return std::nullopt;
        const TsPacket packet(bytes.subspan(gap_, kTsPacketSize));
        const int64_t position = reader.position() + static_cast<int64_t>(gap_);
        if (position > last || !is_wanted(packet)) return std::nullopt;
        position_ = position;
        reader.consume(gap_ + kTsPacketSize);
        gap_ = stride_ - kTsPacketSize;
        return packet;
    }

    /// Where the sync byte of the last packet lies.
    int64_t position() const { return position_; }

private:
    std::optional<TsPacket> search(Reader& reader, int64_t last);
    bool resync_ts(Reader& reader, int64_t last);

    size_t stride_;
    /// The extra bytes that are still to come before the next sync byte.
    size_t gap_ = 0;
    bool in_sync_ = false;
    int64_t position_ = common::kNoPosition;
};

}  // namespace container
