// Where the bytes of a stored index come from. None of them can be trusted.
#pragma once

#include <cstring>
#include <optional>
#include <vector>

#include "common/bytes.h"
#include "common/host.h"
#include "kv_demux/bufstream.h"
#include "platform/file.h"

namespace engine {

constexpr const char* kUnknownIndexMessage = "Unknown index file";
constexpr const char* kNoIndexVectorMessage = "Unable to create an index vector";

/// Stored times and positions are cut off here, so that they can be added and subtracted without overflow.
constexpr int64_t kMaxStoredValue = INT64_MAX >> 4;

constexpr int64_t bounded_position(int64_t stored) {
    return std::clamp<int64_t>(stored, 0, kMaxStoredValue);
}

/// Reads records from a bufstream.
class IndexInput {
public:
    explicit IndexInput(bufstream& source) : source_(source) {}

    /// Leaves the record where it is. Nothing when too few bytes are left.
    template <typename Record>
    std::optional<Record> peek() {
        const uint8_t* bytes = source_.request_bytes(&source_, sizeof(Record));
        if (!bytes) return std::nullopt;
        Record record{};
        std::memcpy(&record, bytes, sizeof record);
        return record;
    }

    /// False when too few bytes are left.
    template <typename Record>
    bool read(Record& record) {
        return read_bytes({reinterpret_cast<uint8_t*>(&record), sizeof record});
    }

    /// Takes no more memory than there are bytes to fill it. Nothing when too few are left.
    std::optional<std::vector<uint8_t>> read_counted(size_t count);
    /// False when too few bytes are left, which has been reported.
    bool skip_index_bytes(const common::Host& host, uint64_t count);

private:
    bool read_bytes(common::MutableBytes bytes) {
        return source_.copy_bytes(&source_, bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
    }

    bufstream& source_;
};

/// Presents an external index file as a bufstream that can be read.
class index_file_reader_struct {
public:
    index_file_reader_struct();

    [[nodiscard]] bool open(platform::PathView name) { return file_.open(name); }
    bufstream& stream() { return stream_; }

private:
    static constexpr int32_t kCapacity = 64 * common::kKiB;

    /// The unread bytes: at least `count`, unless the file or the buffer has fewer.
    common::MutableBytes fill(size_t count);

    platform::File file_;
    std::vector<uint8_t> buffer_;
    size_t read_position_ = 0;
    size_t buffered_ = 0;
    bufstream stream_{};
};

}  // namespace engine
