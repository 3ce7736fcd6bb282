/*
 * Cuts transport packets at sync bytes. Out of sync, a sync byte counts only if it repeats at the
 * next two strides; in sync, the next one found is taken. A packet is consumed when it is whole,
 * or when the data ends after its header.
 */
#include "container/mpeg/ts_framer.h"

namespace container {

std::optional<TsPacket> TsFramer::search(Reader& reader, int64_t last) {
    const size_t buffered = reader.peek(gap_ + kTsPacketSize).size();
    if (buffered < gap_ + kTsPacketSize && (reader.more_may_follow() || buffered < gap_)) return std::nullopt;
    // Clearing the gap keeps a repeated call from skipping it twice.
    reader.consume(std::exchange(gap_, 0));
    if (!(in_sync_ ? find_byte(reader, kTsSyncByte, last) : resync_ts(reader, last))) return std::nullopt;

    const common::Bytes bytes = reader.peek(kTsPacketSize);
    if (bytes.size() < kTsPacketSize && (reader.more_may_follow() || reader.failed() || bytes.size() < kTsHeaderSize))
        return std::nullopt;
    const TsPacket packet(bytes);
    position_ = reader.position();
    reader.consume(packet.bytes().size());
    assume_sync();
    return packet;
}

bool TsFramer::resync_ts(Reader& reader, int64_t last) {
    constexpr size_t kTimecodeSize = 4;
    for (; find_byte(reader, kTsSyncByte, last); reader.consume(1)) {
        // With a stride of 192 this is 389 bytes, just enough for repeats(4) to test offsets 4,
        // 196 and 388.
        const common::Bytes bytes = reader.peek(2 * stride_ + kTimecodeSize + 1);
        // Offsets past the bytes at hand count as matches, so that the last packets of the data
        // can still be found.
        const auto may_be_sync = [&](size_t at) { return at >= bytes.size() || bytes[at] == kTsSyncByte; };
        const auto repeats = [&](size_t at) {
            return at < bytes.size() && may_be_sync(at) && may_be_sync(at + stride_) && may_be_sync(at + 2 * stride_);
        };
        // The two high bytes of the time code before a packet change slowly, so they can repeat as sync bytes do.
        const bool is_in_timecode =
            stride_ == kTsPacketSize + kTimecodeSize && (repeats(kTimecodeSize) || repeats(kTimecodeSize - 1));
        if (repeats(0) && !is_in_timecode) return true;
    }
    return false;
}

}  // namespace container
