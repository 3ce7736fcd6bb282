#include "parser_manager/ring_buffer.h"

#include <algorithm>

namespace parser_manager {
namespace {

/// Enough room behind the stored bytes for sliding them to be rare, and little enough to stay in the cache.
size_t CapacityFor(size_t stored) {
    constexpr size_t kMinCapacity = 64 * common::kKiB;
    constexpr size_t kAmpleRoom = 8 * common::kMiB;
    return std::max(kMinCapacity, stored + std::max(std::min(3 * stored, kAmpleRoom), stored / 2));
}

}  // namespace

void demux_mp2_CRingBufferBase::ReleaseBytes(int64_t position) {
    read_ = static_cast<size_t>(std::clamp(position, GetReadPosition(), GetWritePosition()) - origin_);
}

void demux_mp2_CRingBufferBase::Reset() {
    read_ = write_ = 0;
    origin_ = 0;
}

bool demux_mp2_CRingBufferBase::MakeRoom(size_t count) {
    const size_t stored = GetDataSize();
    if (stored + count > kMaxDataSize) return false;
    const size_t capacity = std::min(CapacityFor(stored + count), kMaxDataSize);
    if (capacity > capacity_) {
        // A margin, so that a slightly larger picture does not bring the next allocation.
        const size_t larger_capacity = std::min(capacity + capacity / 4, kMaxDataSize);
        auto larger = std::make_unique_for_overwrite<uint8_t[]>(larger_capacity);
        std::copy_n(buffer_.get() + read_, stored, larger.get());
        buffer_ = std::move(larger);
        capacity_ = larger_capacity;
    } else {
        std::memmove(buffer_.get(), buffer_.get() + read_, stored);
    }
    origin_ = GetReadPosition();
    read_ = 0;
    write_ = stored;
    return true;
}

}  // namespace parser_manager
