#pragma once

#include <memory>
#include <optional>

#include "common/bytes.h"
#include "common/clock.h"
#include "common/host_memory.h"
#include "container/input/byte_source.h"
#include "container/input/file_list.h"

namespace container {

/// How one step of a container loop ended.
enum class Step { done, error, end_of_data };

/// The size of a reader's buffer, from a parser's `file_buffer_size` setting.
constexpr size_t file_buffer_size(uint32_t setting, bool is_dvd_title) {
    if (setting != 0) return setting;
    return is_dvd_title ? 256 * common::kKiB : 16 * common::kMiB;
}

/// Presents an input as one range of bytes, of which any run can be had as one span: either the files of a list,
/// read through a buffer, or the window of pushed bytes that was last lent to it.
class Reader {
public:
    /// A reader of files, at position 0. It reads nothing until it is opened. The list must outlive it.
    Reader(const common::Host& host, const FileList& files, std::unique_ptr<ByteSource> source, size_t buffer_size);
    /// A reader of pushed input, with an empty window.
    explicit Reader(const common::Host& host) : host_(host) {}

    /// Allocates the buffer and opens the first file. False when that cannot be opened, which has been reported.
    bool open();

    /// Every buffered byte from the position on: at least `count`, unless the data ends or reading fails first.
    /// They stay valid until a peek needs more, or the reader moves outside them or sleeps.
    common::Bytes peek(size_t count) {
        if (static_cast<size_t>(end_ - cursor_) < count) refill_buffer(count);
        return {cursor_, end_};
    }

    /// What a peek of 0 bytes gives, which never reads.
    common::Bytes buffered() const { return {cursor_, end_}; }

    /// Moves over bytes that the last peek returned.
    void consume(size_t count) { cursor_ += count; }
    /// Moves on by any number of bytes. Going beyond the end of the data is no failure; there is just nothing to peek.
    void skip_bytes(size_t count) { jump_position(position() + static_cast<int64_t>(count)); }
    /// Moves to a position and forgets an earlier failure. Bytes that are still buffered are not read again.
    bool seek(int64_t position);
    /// Makes the next peek read from the source, whatever was buffered.
    void discard_buffer();
    /// Makes the next read seek first, because someone else has moved the source.
    void forget_source_position();

    int64_t position() const { return end_position_ - (end_ - cursor_); }
    /// The size that the buffer was asked to have.
    size_t buffer_size() const { return buffer_size_; }

    /// Opening, reading or seeking went wrong; nothing is read until the next seek.
    bool failed() const { return failed_; }
    /// Whether the bytes that a peek missed may yet arrive, so that a cut packet should be left where it is.
    bool more_may_follow() const { return files_ ? files_->growing : more_may_be_pushed_; }
    /// How a step ends whose peek came back short.
    Step shortfall() const { return failed_ ? Step::error : Step::end_of_data; }

    /// Gives up the open file and the buffer, but not the position.
    void sleep();
    /// False when the file cannot be opened, which has been reported.
    bool wake();
    bool is_asleep() const { return files_ && !buffer_.data(); }

    /// Pushed input: makes the host's bytes the whole of the data, with the reader at their start.
    void lend(common::Bytes window, int64_t position, bool more_may_follow);
    /// Pushed input: the count of the last peek that this window could not meet, or 0.
    size_t wanted() const { return wanted_; }

private:
    void jump_position(int64_t position);
    void refill_buffer(size_t count);
    void make_room(size_t count);
    bool read_block(size_t at_least, int64_t limit);
    bool position_source();
    bool open_file_n(size_t index);

    const common::Host& host_;

    // The bytes at hand, and the position after them.
    const uint8_t* begin_ = nullptr;
    const uint8_t* cursor_ = nullptr;
    const uint8_t* end_ = nullptr;
    int64_t end_position_ = 0;
    bool failed_ = false;

    const FileList* files_ = nullptr;
    std::unique_ptr<ByteSource> source_;
    common::HostBuffer buffer_;
    size_t buffer_size_ = 0;
    size_t file_index_ = 0;
    /// The position of the source's next byte; none while no file is open.
    std::optional<int64_t> source_position_;

    common::Bytes window_;
    int64_t window_position_ = 0;
    bool more_may_be_pushed_ = true;
    size_t wanted_ = 0;
};

}  // namespace container
