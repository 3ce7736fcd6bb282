// For the containers that spread a PES packet over packets of their own.
#pragma once

#include "container/mpeg/header_assembler.h"
#include "splitter/split/split_loop.h"

namespace splitter {

/// Whether the bytes begin a PES packet, as far as there are any.
constexpr bool may_begin_pes(common::Bytes bytes) {
    constexpr uint8_t kPrefix[] = {0, 0, 1};
    for (size_t at = 0; at < std::min(bytes.size(), sizeof kPrefix); ++at)
        if (bytes[at] != kPrefix[at]) return false;
    return bytes.size() <= sizeof kPrefix || container::stream_id_of(bytes) >= container::kSystemHeaderId;
}

/// Follows the PES packets of one stream.
class PesCutter {
public:
    /// In a transport stream a length that leaves bytes of its transport packet behind it has overflowed or is too
    /// small, as muxers write the low 16 bits of a length that does not fit: the PES packet then ends only where the
    /// next one starts. So it does where a length ends with a transport packet and more than stuffing follows. Any
    /// length elsewhere is the packet's end.
    explicit PesCutter(bool ends_at_unit_start = false) : ends_at_unit_start_(ends_at_unit_start) {}

    /// Between packets, or in one that is of no use.
    bool is_waiting() const { return state_ == State::waiting; }
    bool is_in_header() const { return state_ == State::header; }
    /// Whether the next `count` bytes are all payload.
    bool is_in_payload_for(size_t count) const { return state_ == State::payload && left_ >= count; }
    /// The length has run out in a packet that may end at the next unit start.
    bool is_past_length() const { return state_ == State::past_length || state_ == State::ended_with_packet; }

    /// The next bytes are the start of a packet.
    void begin() {
        state_ = State::header;
        header_.clear();
    }

    /// The next bytes are payload, up to the next unit start.
    void run_on() {
        state_ = State::payload;
        left_ = kUnbounded;
    }

    void abandon() { state_ = State::waiting; }

    /// Takes up after a length that has run out, before `bytes`, which begin a PES packet or follow the length. The
    /// length still holds where it is past afterwards: the bytes are stuffing.
    void follow_length(common::Bytes bytes);

    /// Takes the bytes of the present packet from the front of `bytes`, which end at the reader's position. True when
    /// there is payload among them, which has gone into `piece`.
    bool cut(const Cursor& cursor, const stream_struct& stream, common::Bytes& bytes, Piece& piece) {
        if (state_ == State::header && !read_header(cursor, stream, bytes, piece)) return false;
        piece.stream = &stream;
        piece.bytes = common::take(bytes, left_);
        piece.position = cursor.reader.position() - std::ssize(bytes);
        piece.frame_size = frame_size_;
        pass(bytes);
        return true;
    }

private:
    /// After `payload`, the length has run out inside a transport packet or with one.
    enum class State : uint8_t { waiting, header, payload, past_length, ended_with_packet };
    static constexpr size_t kUnbounded = SIZE_MAX;

    bool read_header(const Cursor& cursor, const stream_struct& stream, common::Bytes& bytes, Piece& piece);

    void pass(common::Bytes& bytes) {
        const size_t count = std::min(bytes.size(), left_);
        bytes = bytes.subspan(count);
        if (left_ != kUnbounded) left_ -= count;
        if (left_ != 0) return;
        if (!ends_at_unit_start_)
            state_ = State::waiting;
        else
            state_ = bytes.empty() ? State::ended_with_packet : State::past_length;
    }

    bool ends_at_unit_start_;
    State state_ = State::waiting;
    /// The payload that is still to come.
    size_t left_ = kUnbounded;
    uint32_t frame_size_ = 0;
    container::HeaderAssembler header_;
};

/// What is left of a container's packet after a piece. It is left to the reader, so it outlasts the reader's buffer.
class PacketRest {
public:
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }

    /// Takes bytes that end at the reader's position.
    void put_back(container::Reader& reader, common::Bytes rest) {
        size_ = rest.size();
        if (size_ > 0) reader.seek(reader.position() - std::ssize(rest));
    }

    /// Consumes the bytes again. Empty when the reader cannot show them.
    common::Bytes take(container::Reader& reader) {
        const common::Bytes bytes = reader.peek(size_);
        if (bytes.size() < size_) return {};
        reader.consume(size_);
        return bytes.first(std::exchange(size_, 0));
    }

private:
    size_t size_ = 0;
};

}  // namespace splitter
