#pragma once

#include <cstring>
#include <memory>

#include "common/bytes.h"

namespace parser_manager {

/// Holds a stream's bytes from their arrival until they are delivered, addressed by stream position. Instead of
/// wrapping around, the bytes slide back to the start, so every run of them is one span. They do so as soon as it is
/// cheap, which keeps them in the cache and the rest of the buffer untouched.
class demux_mp2_CRingBufferBase {
public:
    static constexpr size_t kMaxDataSize = 1024 * common::kMiB;

    /// False when more than kMaxDataSize would be stored. Spans that were handed out before become invalid.
    [[nodiscard]] bool Append(common::Bytes bytes) {
        if (bytes.empty()) return true;
        if (bytes.size() > limit_ - write_ && !MakeRoom(bytes.size())) return false;
        std::memcpy(&buffer_[write_], bytes.data(), bytes.size());
        write_ += bytes.size();
        return true;
    }

    /// The stored bytes from a position on; empty when that position is not stored.
    common::Bytes From(int64_t position) const {
        if (position < GetReadPosition() || position >= GetWritePosition()) return {};
        return {&buffer_[position - origin_], static_cast<size_t>(GetWritePosition() - position)};
    }

    /// Drops the bytes before a position.
    void ReleaseBytes(int64_t position);

    int64_t GetReadPosition() const { return origin_ + static_cast<int64_t>(read_); }
    int64_t GetWritePosition() const { return origin_ + static_cast<int64_t>(write_); }
    size_t GetDataSize() const { return write_ - read_; }

protected:
    /// Drops everything, and counts positions from 0 again.
    void Reset();

private:
    bool MakeRoom(size_t count);

    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    /// How far bytes are written before room is made: the capacity, or the write offset when they are to slide.
    size_t limit_ = 0;
    size_t read_ = 0;
    size_t write_ = 0;
    /// The stream position of the buffer's first byte.
    int64_t origin_ = 0;
};

}  // namespace parser_manager
