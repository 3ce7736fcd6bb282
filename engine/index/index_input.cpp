/*
 * Takes index records out of a bufstream, and lets a separate file act as one. IndexInput reads
 * only through the callbacks of its source, so it need not know where the bytes come from. The
 * file reader answers those callbacks from one buffer, which fill tops up and confirm_bytes moves
 * through.
 */
#include "engine/index/index_input.h"

#include <array>

namespace engine {
namespace {

index_file_reader_struct& reader_of(bufstream* stream) {
    return *static_cast<index_file_reader_struct*>(stream->state);
}

}  // namespace

// The result grows only as bytes arrive, so a huge stored count fails at the end of the data
// instead of in one big allocation. A count of 0 gives an empty vector.
std::optional<std::vector<uint8_t>> IndexInput::read_counted(size_t count) {
    std::vector<uint8_t> bytes;
    std::array<uint8_t, common::kKiB> buffer{};
    while (bytes.size() < count) {
        const common::MutableBytes piece(buffer.data(), std::min(buffer.size(), count - bytes.size()));
        if (!read_bytes(piece)) return std::nullopt;
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

bool IndexInput::skip_index_bytes(const common::Host& host, uint64_t count) {
    while (count > 0) {
        // At least 1, since a chunk size of 0 would leave `count` unchanged and the loop endless.
        const auto chunk_size = static_cast<uint64_t>(std::max(source_.chunk_size(&source_), 1));
        const auto piece = static_cast<uint32_t>(std::min(count, chunk_size));
        if (!source_.request_bytes(&source_, piece))
            return host.refuse("Unable to read %d bytes from index bufstream", common::message_size(piece));
        source_.confirm_bytes(&source_, piece);
        count -= piece;
    }
    return true;
}

index_file_reader_struct::index_file_reader_struct() : buffer_(kCapacity) {
    // The callbacks find the reader through this pointer, so it must stay at its address while the
    // stream is in use.
    stream_.state = this;
    stream_.chunk_size = [](bufstream* /*stream*/) { return kCapacity; };
    stream_.request_bytes = [](bufstream* stream, uint32_t count) {
        const common::MutableBytes bytes = reader_of(stream).fill(count);
        return bytes.size() >= count ? bytes.data() : nullptr;
    };
    stream_.confirm_bytes = [](bufstream* stream, uint32_t count) {
        reader_of(stream).read_position_ += count;
        return count;
    };
    stream_.copy_bytes = [](bufstream* stream, uint8_t* destination, uint32_t count) {
        const common::Bytes bytes = common::take(reader_of(stream).fill(count), count);
        common::copy_bytes(bytes, destination);
        return stream->confirm_bytes(stream, static_cast<uint32_t>(bytes.size()));
    };
}

common::MutableBytes index_file_reader_struct::fill(size_t count) {
    const std::span whole(buffer_);
    if (buffered_ - read_position_ < count) {
        buffered_ -= read_position_;
        // Makes room behind the unread bytes: with read_position_ 90 and buffered_ 100, a request
        // for 20 moves 10 bytes and reads on from index 10.
        std::memmove(whole.data(), whole.data() + std::exchange(read_position_, 0), buffered_);
        while (buffered_ < count) {
            const int64_t added = file_.read(whole.subspan(buffered_));
            if (added <= 0) break;
            buffered_ += static_cast<size_t>(added);
        }
    }
    return whole.subspan(read_position_, buffered_ - read_position_);
}

}  // namespace engine
