/*
 * Serves bytes by position, from joined files through a buffer or from a window that lend
 * supplies. end_position_ is the position that end_ stands for, and the cursor's position follows
 * from its distance to end_. Seeking only moves the cursor or drops the buffer; the source follows
 * at the next refill. source_position_ is empty while no file is open, and kNoPosition while the
 * place in the open file is unknown.
 */
#include "container/input/reader.h"

#include <algorithm>
#include <cstring>

namespace container {
namespace {

constexpr const char* kNoBufferMessage = "Unable to allocate %d bytes for file buffer";

}  // namespace

Reader::Reader(const common::Host& host, const FileList& files, std::unique_ptr<ByteSource> source, size_t buffer_size)
    : host_(host), files_(&files), source_(std::move(source)), buffer_size_(buffer_size) {}

bool Reader::open() {
    try {
        return wake();
    } catch (const common::ReportedFailure&) {
        host_.error("Unable to create a bitstream buffer");
        throw;
    }
}

bool Reader::seek(int64_t position) {
    failed_ = false;
    if (files_ && files_->count() > 1 && !files_->find(position)) {
        failed_ = true;
        return host_.refuse("Unable to find position in file list");
    }
    jump_position(position);
    return true;
}

void Reader::discard_buffer() {
    // Taken before the pointers are cleared, so that the reader's position stays the same.
    end_position_ = position();
    begin_ = cursor_ = end_ = nullptr;
    forget_source_position();
}

void Reader::forget_source_position() {
    // An empty value stays empty, or position_source would take a closed file for an open one.
    if (source_position_) source_position_ = common::kNoPosition;
}

void Reader::sleep() {
    discard_buffer();
    buffer_ = {};
    source_->close_input_file();
    source_position_.reset();
}

bool Reader::wake() {
    if (!is_asleep()) return true;
    common::HostBuffer buffer(host_, buffer_size_, kNoBufferMessage);
    // The new buffer is allocated before this and kept only once the file is open, so buffer_
    // stays empty when either step fails.
    if (!open_file_n(file_index_)) return false;
    buffer_ = std::move(buffer);
    return true;
}

void Reader::lend(common::Bytes window, int64_t position, bool more_may_follow) {
    window_ = window;
    window_position_ = position;
    more_may_be_pushed_ = more_may_follow;
    wanted_ = 0;
    jump_position(position);
}

void Reader::jump_position(int64_t position) {
    if (!files_) {
        begin_ = window_.data();
        end_ = begin_ + window_.size();
        end_position_ = window_position_ + std::ssize(window_);
    }
    const int64_t distance_to_end = end_position_ - position;
    // With 100 bytes that end at position 500, a jump to 430 puts the cursor 70 before end_, while
    // a jump to 390 drops them.
    if (distance_to_end >= 0 && distance_to_end <= end_ - begin_) {
        cursor_ = end_ - distance_to_end;
    } else {
        begin_ = cursor_ = end_ = nullptr;
        end_position_ = position;
    }
}

void Reader::refill_buffer(size_t count) {
    if (!files_) {
        // PushedInput::settle uses this to decide how many bytes the next window must hold.
        wanted_ = count;
        return;
    }
    const int64_t limit = std::min(files_->data_end + 1, files_->total_size());
    if (failed_ || is_asleep() || end_position_ < 0 || end_position_ >= limit) return;
    // Near the end fewer bytes are asked for: at position 990 with a limit of 1000, 64 becomes 10.
    count = std::min(count, static_cast<size_t>(limit - position()));
    make_room(count);
    while (static_cast<size_t>(end_ - cursor_) < count)
        if (!read_block(count - static_cast<size_t>(end_ - cursor_), limit)) return;
}

/// Moves the unread bytes to the start of a buffer that can hold `count`.
void Reader::make_room(size_t count) {
    const common::Bytes unread(cursor_, end_);
    if (count > buffer_.size()) {
        common::HostBuffer larger(host_, count, kNoBufferMessage);
        std::copy(unread.begin(), unread.end(), larger.data());
        buffer_ = std::move(larger);
    } else if (!unread.empty()) {
        // The two ranges can overlap. Bytes before the cursor are lost, so a later jump back to
        // them needs a new read.
        std::memmove(buffer_.data(), unread.data(), unread.size());
    }
    begin_ = cursor_ = buffer_.data();
    end_ = cursor_ + unread.size();
}

bool Reader::read_block(size_t at_least, int64_t limit) {
    if (!position_source()) {
        failed_ = true;
        return false;
    }
    const common::MutableBytes space = buffer_.bytes().subspan(static_cast<size_t>(end_ - begin_));
    // One read stops at the end of its file; the loop in refill_buffer then goes on in the next
    // file.
    const auto left_in_file = static_cast<size_t>(std::min(limit, (*files_)[file_index_].end()) - end_position_);
    const size_t size = std::min({std::max(at_least, source_->block_size()), space.size(), left_in_file});
    const int64_t count = source_->read_input(space.first(size));
    if (count <= 0) {
        failed_ = count == ByteSource::kFailed;
        source_position_ = common::kNoPosition;
        return false;
    }
    end_ += count;
    end_position_ += count;
    source_position_ = end_position_;
    return true;
}

/// Brings the source to the byte after the buffered ones, in whichever file that lies.
bool Reader::position_source() {
    const std::optional<size_t> index = files_->find(end_position_);
    if (!index) return false;
    if ((!source_position_ || *index != file_index_) && !open_file_n(*index)) return false;
    if (source_position_ == end_position_) return true;
    // Forgotten before the seek, so that a failed one leaves no position to rely on. read_block
    // sets it again after a successful read.
    source_position_ = common::kNoPosition;
    return source_->seek_input(end_position_ - (*files_)[file_index_].start);
}

bool Reader::open_file_n(size_t index) {
    // The source closes the previous file when it opens another, so the old position is void even
    // if opening fails.
    source_position_.reset();
    if (!source_->open((*files_)[index].name)) return false;
    file_index_ = index;
    source_position_ = (*files_)[index].start;
    return true;
}

}  // namespace container
