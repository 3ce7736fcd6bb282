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

    /// After a seek, and where an input begins: the next sync byte counts only if it repeats one and two strides
    /// later.
    void reset() {
        gap_ = 0;
        in_sync_ = false;
    }

    /// The reader is known to stand before a packet's extra bytes, so the sync byte after them counts at once.
    void assume_sync() { assume_sync_at(stride_ - kTsPacketSize); }

    /// The reader is known to stand so many bytes before a sync byte, which counts at once.
    void assume_sync_at(size_t offset) {
        gap_ = offset;
        in_sync_ = true;
    }

    /// Consumes the next packet that begins at or before `last`. Nothing at the end of the data or on a failure;
    /// a packet that the end cuts is returned only when its rest cannot follow.
    std::optional<TsPacket> next(Reader& reader, int64_t last = kNoLimit) {
        // Not written with `next_if`: passing its result on goes through memory, and stalls the processor every time.
        const common::Bytes bytes = reader.buffered();
        if (!is_at_packet(reader, bytes, last)) return search(reader, last);
        return take_packet(reader, bytes);
    }

    /// The same for a packet that `is_wanted`, if it is buffered and lies where it should. Earlier packets stay valid.
    template <typename IsWanted>
    std::optional<TsPacket> next_if(Reader& reader, int64_t last, IsWanted&& is_wanted) {
        const common::Bytes bytes = reader.buffered();
        if (!is_at_packet(reader, bytes, last) || !is_wanted(TsPacket(bytes.subspan(gap_, kTsPacketSize))))
            return std::nullopt;
        return take_packet(reader, bytes);
    }

    /// Where the sync byte of the last packet lies.
    int64_t position() const { return position_; }

private:
    bool is_at_packet(const Reader& reader, common::Bytes bytes, int64_t last) const {
        return in_sync_ && bytes.size() >= gap_ + kTsPacketSize && bytes[gap_] == kTsSyncByte &&
               reader.position() + static_cast<int64_t>(gap_) <= last;
    }

    TsPacket take_packet(Reader& reader, common::Bytes bytes) {
        const TsPacket packet(bytes.subspan(gap_, kTsPacketSize));
        position_ = reader.position() + static_cast<int64_t>(gap_);
        reader.consume(gap_ + kTsPacketSize);
        gap_ = stride_ - kTsPacketSize;
        return packet;
    }

    std::optional<TsPacket> search(Reader& reader, int64_t last);
    bool resync_ts(Reader& reader, int64_t last);

    size_t stride_;
    /// The bytes that are still to come before the next sync byte.
    size_t gap_ = 0;
    bool in_sync_ = false;
    int64_t position_ = common::kNoPosition;
};

}  // namespace container
