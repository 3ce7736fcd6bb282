#include "container/mpeg/ts_framer.h"

namespace container {

std::optional<TsPacket> TsFramer::search(Reader& reader, int64_t last) {
    const size_t buffered = reader.peek(gap_ + kTsPacketSize).size();
    if (buffered < gap_ + kTsPacketSize && (reader.more_may_follow() || buffered < gap_)) return std::nullopt;
    reader.consume(std::exchange(gap_, 0));
    if (!(in_sync_ ? find_byte(reader, kTsSyncByte, last) : resync_ts(reader, last))) return std::nullopt;

    const common::Bytes bytes = reader.peek(kTsPacketSize);
    if (bytes.size() < kTsPacketSize && (reader.more_may_follow() || reader.failed() || bytes.size() < kTsHeaderSize))
        return std::nullopt;
    const TsPacket packet(bytes);
    position_ = reader.position();
    reader.consume(packet.bytes().size());
    gap_ = stride_ - kTsPacketSize;
    in_sync_ = true;
    return packet;
}

bool TsFramer::resync_ts(Reader& reader, int64_t last) {
    for (; find_byte(reader, kTsSyncByte, last); reader.consume(1)) {
        const common::Bytes bytes = reader.peek(2 * stride_ + 1);
        const auto may_be_sync = [&](size_t at) { return at >= bytes.size() || bytes[at] == kTsSyncByte; };
        if (may_be_sync(stride_) && may_be_sync(2 * stride_)) return true;
    }
    return false;
}

}  // namespace container
