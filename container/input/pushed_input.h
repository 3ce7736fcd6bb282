#pragma once

#include <algorithm>
#include <optional>

#include "common/host_memory.h"
#include "container/input/reader.h"
#include "kv_demux/bufstream.h"

namespace container {

/// The bytes that a host has announced through its input bufstream. They are read where they lie, and confirmed once
/// they are consumed. Only a packet that the host cannot show in one piece is gathered into a buffer.
class PushedInput {
public:
    /// Asks the bufstream for its `chunk_size`; an answer that is not positive sets no limit.
    PushedInput(const common::Host& host, bufstream& input);

    /// Takes the record of an announcement (KV_INFO_PAYLOAD).
    void announce(const void* record);

    /// The bytes that have been announced and not consumed.
    size_t pending() const { return gathered_size_ + with_host_; }
    /// The most that is requested of the host at once.
    size_t max_request() const { return max_request_; }
    /// The number of bytes consumed, which is the position of the first pending one.
    int64_t position() const { return position_; }

    /// The first pending bytes: at least `count`, or all when there are fewer. They last until the next peek,
    /// or until some are consumed. Fewer when the host has fewer than it announced, and nothing when it has none.
    std::optional<common::Bytes> peek(size_t count);
    /// Moves over bytes that the last peek returned.
    void consume(size_t count);
    /// Drops all that is pending, and counts positions from 0 again.
    void discard();

    /// Lends the pending bytes to a reader and repeats `step`, which reads from it and returns a Step, for as long as
    /// that gets on and `min_pending` bytes are left. False when a step or the host fails.
    template <typename StepFunction>
    bool process(Reader& reader, size_t min_pending, StepFunction&& step) {
        return (pending() < wanted_ || run(reader, min_pending, true, step)) && make_room();
    }

    /// As `process`, at the end of the input: the reader is told that nothing follows the pending bytes.
    template <typename StepFunction>
    bool drain(Reader& reader, StepFunction&& step) {
        return run(reader, 0, false, step);
    }

private:
    template <typename StepFunction>
    bool run(Reader& reader, size_t min_pending, bool more_may_follow, StepFunction& step) {
        while (pending() >= min_pending) {
            const size_t wanted = std::max<size_t>(wanted_, 1);
            const std::optional<common::Bytes> window = peek(wanted);
            if (!window) return false;
            const bool shows_all = window->size() == pending();
            // The host has not got all that it announced. What it lacks may come later, or, at the end, never.
            const bool is_short = window->size() < std::min(wanted, pending());
            reader.lend(*window, position_, more_may_follow || (!shows_all && !is_short));
            reader.skip_bytes(to_skip_);

            const int64_t last_start = position_ + static_cast<int64_t>(pending() - min_pending);
            Step result = step();
            while (result == Step::done && reader.position() <= last_start) result = step();
            settle(reader, window->size(), result);
            if (result == Step::error) return false;
            if (shows_all || is_short) break;
        }
        return true;
    }

    void settle(const Reader& reader, size_t window_size, Step result);
    /// The most that a request can be answered with.
    size_t requestable() const { return std::min(with_host_, max_request_); }
    common::Bytes request();
    void confirm(size_t count);
    void append(common::Bytes bytes);
    bool make_room();

    bufstream& input_;
    size_t max_request_;
    size_t with_host_ = 0;
    int64_t position_ = 0;

    /// Its first `gathered_size_` bytes have been confirmed. Any after them are a copy of bytes that the host still
    /// has.
    common::HostVector<uint8_t> buffer_;
    size_t gathered_size_ = 0;

    /// No step can get on with fewer pending bytes.
    size_t wanted_ = 0;
    /// How far the reader has skipped beyond its last window.
    size_t to_skip_ = 0;
};

}  // namespace container
