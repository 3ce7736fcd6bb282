#pragma once

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "common/start_code.h"

namespace SPL {

/// Walks the units of a stream whose bytes arrive bit by bit, and looks at no byte twice. `Format`, the derived class,
/// supplies these:
/// - `kSyncLength`: how many bytes it takes to see that a unit starts.
/// - `kDelimitsUnits`: a sync word cannot occur inside a unit, so that each ends the unit before it.
/// - `Find(bytes)`: the offset of the first sync word with all its `kSyncLength` bytes there, or `bytes.size()`.
template <typename Format>
class BaseParserSimple {
public:
    /// Starts at the front of other data.
    void SetData(common::Bytes data) {
        Reset();
        data_ = data;
    }
    /// Goes on in `data`, which holds the same bytes as before, wherever they now lie, and perhaps more.
    void ExtendData(common::Bytes data) { data_ = data; }
    /// Lets go of the bytes before the position, which becomes 0.
    void DropScanned() {
        data_ = data_.subspan(position_);
        searched_ -= std::min(searched_, position_);
        position_ = unit_ = 0;
    }
    void Reset() { *this = {}; }

    /// The next unit, from its sync word to the end of the data; where sync words delimit units, only through the
    /// next sync word. Empty when there is none yet.
    common::Bytes FindNext() {
        if (!waiting_) {
            unit_ = Search(position_);
            if (unit_ == data_.size()) {
                position_ = searched_;
                return {};
            }
        }
        size_t end = data_.size();
        if constexpr (Format::kDelimitsUnits) {
            const size_t next = Search(unit_ + Format::kSyncLength);
            unit_is_whole_ = next != end;
            if (unit_is_whole_) end = next + Format::kSyncLength;
            if (waiting_ && !unit_is_whole_ && tried_size_ > kLongUnit && end - unit_ < 2 * tried_size_) return {};
        }
        waiting_ = false;
        position_ = unit_ + Format::kSyncLength;
        return data_.subspan(unit_, end - unit_);
    }

    /// Has the unit just found come again when there is more data. False when it is whole already: then its header
    /// is damaged, and the walk goes on.
    bool WaitForMore() {
        if (unit_is_whole_) return false;
        waiting_ = true;
        tried_size_ = data_.size() - unit_;
        position_ = unit_;
        return true;
    }

    /// Goes on `count` bytes after the start of the unit just found, or at the end of the data. Returns how far that
    /// is.
    size_t Skip(size_t count) {
        count = std::min(count, data_.size() - unit_);
        position_ = unit_ + count;
        return count;
    }

    size_t GetUnitOffset() const { return unit_; }
    /// The offset of the first byte that is still needed.
    size_t GetPosition() const { return position_; }

private:
    /// A header that this much was not enough for is tried again only when its unit is whole or twice as long, since
    /// trying it for every piece would take quadratic time.
    static constexpr size_t kLongUnit = 4 * common::kKiB;

    size_t Search(size_t from) {
        from = std::max(from, searched_);
        const size_t found = from + Format::Find(data_.subspan(from));
        searched_ = std::max(from, std::min(found, data_.size() - std::min(data_.size(), Format::kSyncLength)));
        return found;
    }

    common::Bytes data_;
    size_t position_ = 0;
    size_t unit_ = 0;
    /// No further sync word begins before this offset.
    size_t searched_ = 0;
    /// How much of the waiting unit there was when it was last tried.
    size_t tried_size_ = 0;
    bool unit_is_whole_ = false;
    bool waiting_ = false;
};

/// A `Find` for formats whose sync word begins with a fixed byte, and which have `IsSync(const uint8_t*)` to test it.
template <typename Format>
size_t FindSyncWord(common::Bytes bytes, uint8_t first_byte) {
    for (size_t at = 0; at + Format::kSyncLength <= bytes.size(); ++at) {
        const auto* found = static_cast<const uint8_t*>(
            std::memchr(&bytes[at], first_byte, bytes.size() - Format::kSyncLength + 1 - at));
        if (!found) break;
        at = static_cast<size_t>(found - bytes.data());
        if (Format::IsSync(found)) return at;
    }
    return bytes.size();
}

/// A `Find` for 00 00 01 and the byte after it.
inline size_t FindStartCode(common::Bytes bytes) {
    const size_t found = common::find_start_code_prefix(bytes);
    return found + common::kStartCodeSize <= bytes.size() ? found : bytes.size();
}

}  // namespace SPL
