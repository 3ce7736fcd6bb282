// The buffers in which section tables keep, gather and write their bytes.
#pragma once

#include <algorithm>
#include <vector>

#include "common/bytes.h"

namespace SPL {

/// Bytes that are either a private copy or borrowed. A copy of the handle is of the same kind.
class MemBuf {
public:
    enum class Ownership : uint8_t { borrowing, owning };

    MemBuf(common::Bytes bytes, Ownership ownership) : ownership_(ownership) { Set(bytes); }

    void Set(common::Bytes bytes) {
        if (IsOwning()) {
            copy_ = std::vector<uint8_t>(bytes.begin(), bytes.end());
        } else {
            borrowed_ = bytes;
        }
    }
    /// Takes the other's bytes and stays of its own kind. A private copy is not lent, since it may go at any time.
    void Assign(const MemBuf& other) {
        if (IsOwning() || !other.IsOwning()) Set(other.GetBytes());
    }

    bool IsOwning() const { return ownership_ == Ownership::owning; }
    common::Bytes GetBytes() const { return IsOwning() ? common::Bytes(copy_) : borrowed_; }

private:
    Ownership ownership_;
    std::vector<uint8_t> copy_;
    common::Bytes borrowed_;
};

/// Gathers a section of a known size from pieces.
class SectionBuffer {
public:
    /// Empties the buffer, and makes room for a section.
    void Reserve(size_t section_size) {
        bytes_.clear();
        bytes_.reserve(section_size);
        section_size_ = section_size;
    }
    /// Takes as much as the section still lacks, and returns how much that is.
    size_t Append(common::Bytes piece) {
        piece = common::take(piece, section_size_ - bytes_.size());
        bytes_.insert(bytes_.end(), piece.begin(), piece.end());
        return piece.size();
    }

    common::Bytes GetBytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t section_size_ = 0;
};

/// Fills the caller's buffer from its start.
class ByteWriter {
public:
    explicit ByteWriter(common::MutableBytes buffer) : buffer_(buffer) {}

    /// False when the bytes do not all fit, and then none is written.
    [[nodiscard]] bool WriteBytes(common::Bytes bytes) {
        if (bytes.size() > buffer_.size() - used_) return false;
        std::copy(bytes.begin(), bytes.end(), buffer_.subspan(used_).begin());
        used_ += bytes.size();
        return true;
    }

    common::Bytes GetWritten() const { return buffer_.first(used_); }

private:
    common::MutableBytes buffer_;
    size_t used_ = 0;
};

}  // namespace SPL
