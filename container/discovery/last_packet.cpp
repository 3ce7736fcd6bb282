/*
 * Searches backwards for the last packet by scanning ever longer tails of the data, each from its
 * start to its end. The shared loop does the seeking and moves the data end, while each container
 * supplies a search that returns the packet's position or nothing.
 */
#include "container/discovery/last_packet.h"

#include "container/discovery/transport_stream.h"
#include "container/mpeg/pva.h"

namespace container {
namespace {

using Position = std::optional<int64_t>;

/// Gives `find_last` ever longer tails of the data. They double, so that the time stays linear.
template <typename FindLast>
bool trim_end(Reader& reader, FileList& files, FindLast&& find_last) {
    constexpr int64_t kFirstTailSize = 256 * common::kKiB;
    for (int64_t size = kFirstTailSize;; size *= 2) {
        const int64_t start = std::max<int64_t>(files.data_end - size, 0);
        if (!go_to(reader, start)) return false;
        if (const Position last = find_last(); last && !reader.failed()) {
            files.data_end = *last - 1;
            // The buffer may still hold bytes beyond the new end.
            reader.discard_buffer();
            return true;
        }
        // This tail was already the whole data, so a longer one would find nothing new.
        if (start == 0) return false;
    }
}

}  // namespace

bool trim_program_stream_end(Reader& reader, FileList& files, bool (*starts_unit)(uint8_t)) {
    return trim_end(reader, files, [&] {
        Position last;
        for (; find_code(reader, kNoLimit, starts_unit); reader.consume(common::kStartCodeSize))
            last = reader.position();
        return last;
    });
}

bool trim_transport_stream_end(Reader& reader, FileList& files, size_t packet_size) {
    constexpr size_t kFollowers = 3;
    return trim_end(reader, files, [&]() -> Position {
        // Packets are counted on from the confirmed sync byte: with an end of 1000, a sync at 100
        // and packets of 188, 900 % 188 = 148, so the last begins at 852.
        for (; find_byte(reader, kTsSyncByte); reader.consume(1))
            if (has_ts_sync_bytes(reader, packet_size, kFollowers))
                return files.data_end - (files.data_end - reader.position()) % static_cast<int64_t>(packet_size);
        return std::nullopt;
    });
}

bool trim_pva_end(Reader& reader, FileList& files) {
    return trim_end(reader, files, [&] {
        Position last;
        while (find_byte(reader, 'A')) {
            // The first packet needs a second one behind it as proof. Later ones need just their
            // sync, since the last may be cut short and has no follower.
            const bool is_packet = last ? has_pva_sync(reader.peek(kPvaHeaderSize)) : is_at_pva_packet_pair(reader);
            if (is_packet) last = reader.position();
            const common::Bytes header = reader.peek(kPvaHeaderSize);
            // Skipping a whole packet keeps an 'A' in its payload from being tested as a start.
            reader.skip_bytes(is_packet && header.size() >= kPvaHeaderSize ? pva_packet_size(header) : 1);
        }
        return last;
    });
}

}  // namespace container
