// What all of discovery shares. A `limit` is the position below which a scan looks. No function here reports a read
// failure by its result or makes the reader forget one, so a caller asks `Reader::failed` before it trusts a result.
#pragma once

#include "common/start_code.h"
#include "common/stream_codes.h"
#include "container/input/reader.h"
#include "container/input/search.h"
#include "container/mpeg/pes.h"

namespace container {

/// The limit that the settings `scan_size_mb` and `stream_mask` ask for.
constexpr int64_t scan_limit(int64_t scan_size_mb, int64_t stream_mask) {
    // From this value on, the mask waits for a subpicture, which may come late.
    constexpr int64_t kMaskWithSubpicture = 5;
    const int64_t default_size = stream_mask >= kMaskWithSubpicture ? 500 : 10;
    return (scan_size_mb > 0 ? scan_size_mb : default_size) * int64_t{common::kMiB};
}

/// Seeks, unless reading has failed.
inline bool go_to(Reader& reader, int64_t position) {
    return !reader.failed() && reader.seek(position);
}

/// At least `count` bytes from a position on, unless the data ends first. The reader is left at that position.
inline common::Bytes peek_at(Reader& reader, int64_t position, size_t count) {
    return go_to(reader, position) ? reader.peek(count) : common::Bytes{};
}

/// The first four bytes; 0 when there are fewer.
constexpr uint32_t first_word(common::Bytes bytes) {
    return common::ByteCursor(bytes).u32();
}

/// Moves to the next start code below the limit whose fourth byte `accept` takes. That may peek, but not move.
template <typename Accept>
bool find_code(Reader& reader, int64_t limit, Accept&& accept) {
    for (; find_start_code(reader, limit - 1); reader.consume(common::kStartCodePrefixSize))
        if (accept(stream_id_of(reader.peek(common::kStartCodeSize)))) return true;
    return false;
}

/// A stream that a scan of packets has come across.
struct FoundStream {
    common::StreamClass stream_class = common::StreamClass::other;
    common::StreamType stream_type = common::StreamType::none;
    uint16_t pid = 0;
    uint8_t stream_id = 0;
    uint8_t substream_id = 0;
    uint8_t pes_scrambling = 0;
    uint8_t ts_scrambling = 0;
};

/// The `stream_mask` setting: the kinds of stream that a scan may stop after.
class StreamMask {
public:
    explicit constexpr StreamMask(uint32_t mask) : mask_(mask) {}

    constexpr void note(common::StreamClass found) {
        using enum common::StreamClass;
        if (found != other) found_ |= found == video ? kVideo : found == subpicture ? kSubpicture : kAudio;
    }

    constexpr bool is_satisfied() const {
        const bool stops = (mask_ >= kVideo && mask_ <= kSubpicture) || mask_ == (kVideo | kAudio | kSubpicture);
        return stops && (found_ & mask_) == mask_;
    }

private:
    static constexpr uint32_t kVideo = 1, kAudio = 2, kSubpicture = 4;

    uint32_t mask_;
    uint32_t found_ = 0;
};

/// The class of a stream id that is one of audio or of video.
constexpr common::StreamClass class_of_stream_id(uint8_t stream_id) {
    return is_video_id(stream_id) ? common::StreamClass::video : common::StreamClass::audio;
}

}  // namespace container
