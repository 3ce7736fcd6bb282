#include "parser_manager/ring_buffer.h"

#include <algorithm>

namespace parser_manager {
namespace {

/// The stored bytes slide once this many times as many have been released before them.
constexpr size_t kSlideRatio = 3;
constexpr size_t kMinSlide = 32 * common::kKiB;

/// Generous, since growing copies everything into fresh memory, while room that is never written costs next to nothing.
size_t CapacityFor(size_t stored) {
    constexpr size_t kAmpleRoom = 16 * common::kMiB;
    return std::max(2 * kMinSlide, stored + std::max(std::min(15 * stored, kAmpleRoom), stored));
}

}  // namespace

void demux_mp2_CRingBufferBase::ReleaseBytes(int64_t position) {
    read_ = static_cast<size_t>(std::clamp(position, GetReadPosition(), GetWritePosition()) - origin_);
    if (read_ >= std::max(kMinSlide, kSlideRatio * GetDataSize())) limit_ = write_;
}

void demux_mp2_CRingBufferBase::Reset() {
    limit_ = capacity_;
    read_ = write_ = 0;
    origin_ = 0;
}

bool demux_mp2_CRingBufferBase::MakeRoom(size_t count) {
    const size_t stored = GetDataSize();
    if (stored + count > kMaxDataSize) return false;
    if (stored + count > capacity_ / 2 && capacity_ < kMaxDataSize) {
        const size_t capacity = std::min(CapacityFor(stored + count), kMaxDataSize);
        auto larger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        std::copy_n(buffer_.get() + read_, stored, larger.get());
        buffer_ = std::move(larger);
        capacity_ = capacity;
    } else {
        std::memmove(buffer_.get(), buffer_.get() + read_, stored);
    }
    origin_ = GetReadPosition();
    limit_ = capacity_;
    read_ = 0;
    write_ = stored;
    return true;
}

}  // namespace parser_manager
