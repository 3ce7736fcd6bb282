/*
 * Cuts frames at a sync word and pieces at a start code. Both functions consume what they return,
 * and the views last only as long as the reader's buffer stands, so use them before the next peek.
 */
#include "container/mpeg/elementary_framer.h"

#include "common/start_code.h"
#include "container/input/search.h"

namespace container {

using common::Bytes;
using common::kStartCodeSize;

Bytes PrefixedAc3Framer::next(Reader& reader) {
    if (reader.peek(gap_).size() < gap_) return {};
    // The gap is cleared once consumed, so a call repeated after waiting for the frame does not
    // skip it twice.
    reader.consume(std::exchange(gap_, 0));

    const uint16_t sync_word = layout_.in_stream_order ? 0x0B77 : 0x770B;
    const auto find_sync_word = [sync_word](Bytes bytes) {
        size_t at = 0;
        while (at + 1 < bytes.size() && common::read_be16(&bytes[at]) != sync_word) ++at;
        return at;
    };
    if (!find_pattern(reader, sizeof sync_word, kNoLimit, find_sync_word)) return {};

    const Bytes frame = common::take(reader.peek(layout_.frame_size), layout_.frame_size);
    if (frame.size() < layout_.frame_size && (reader.more_may_follow() || reader.failed())) return {};
    reader.consume(frame.size());
    reset();
    return frame;
}

std::optional<UnboundedPiece> next_unbounded_piece(Reader& reader, uint8_t stream_id, size_t max_size) {
    // With a max_size of 100, up to 103 bytes are viewed and starts is at most 100. The last three
    // stay unconsumed, as a start code may begin in them.
    const Bytes bytes = common::take(reader.peek(kStartCodeSize), max_size + kStartCodeSize - 1);
    UnboundedPiece piece{};
    if (bytes.size() < kStartCodeSize) {
        if (bytes.empty() || reader.more_may_follow() || reader.failed()) return std::nullopt;
        piece.bytes = common::take(bytes, max_size);
    } else {
        const size_t starts = bytes.size() - kStartCodeSize + 1;
        size_t at = common::find_start_code_prefix(bytes);
        while (at < starts && bytes[at + common::kStartCodePrefixSize] != stream_id)
            at += 1 + common::find_start_code_prefix(bytes.subspan(at + 1));
        // A code of the same stream right at the position gives an empty piece that ends the
        // packet.
        piece = {bytes.first(std::min(at, starts)), at < starts};
    }
    reader.consume(piece.bytes.size());
    return piece;
}

}  // namespace container
