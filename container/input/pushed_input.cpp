#include "container/input/pushed_input.h"

#include <algorithm>
#include <cstring>

namespace container {
namespace {

size_t max_request_of(bufstream& input) {
    const int32_t chunk_size = input.chunk_size(&input);
    return static_cast<size_t>(chunk_size > 0 ? chunk_size : INT32_MAX);
}

}  // namespace

using common::Bytes;

PushedInput::PushedInput(const common::Host& host, bufstream& input)
    : input_(input), max_request_(max_request_of(input)), buffer_({host, "Unable to allocate %d bytes"}) {}

void PushedInput::announce(const void* record) {
    uint32_t length = 0;
    std::memcpy(&length, static_cast<const uint8_t*>(record) + offsetof(payload_info_struct, length), sizeof length);
    with_host_ += length;
}

std::optional<Bytes> PushedInput::peek(size_t count) {
    count = std::min(count, pending());
    buffer_.resize(gathered_size_);
    while (buffer_.size() < count) {
        const Bytes window = request();
        if (window.empty()) return std::nullopt;
        if (buffer_.empty() && window.size() >= count) return window;
        // Bytes that the host has are confirmed only once the rest of their packet has come.
        if (window.size() < requestable()) {
            if (buffer_.empty()) return window;
            buffer_.insert(buffer_.end(), window.begin(), window.end());
            break;
        }
        // The last part stays with the host, so that reading can return to the host's own bytes after this packet.
        if (const size_t missing = count - buffer_.size(); window.size() >= missing)
            buffer_.insert(buffer_.end(), window.data(), window.data() + missing);
        else
            append(window);
    }
    return Bytes(buffer_);
}

void PushedInput::consume(size_t count) {
    const size_t gathered = std::min(count, gathered_size_);
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(gathered));
    gathered_size_ -= gathered;
    confirm(count - gathered);
    position_ += static_cast<int64_t>(count);
}

void PushedInput::discard() {
    for (Bytes window = request(); !window.empty(); window = request()) confirm(window.size());
    with_host_ = gathered_size_ = wanted_ = to_skip_ = 0;
    position_ = 0;
}

/// Consumes what the steps have read of a window, and notes what the next must hold.
void PushedInput::settle(const Reader& reader, size_t window_size, Step result) {
    const auto moved = static_cast<size_t>(reader.position() - position_);
    const size_t consumed = std::min(moved, window_size);
    consume(consumed);
    to_skip_ = moved - consumed;
    wanted_ = result == Step::end_of_data ? std::max(reader.wanted(), window_size - consumed + 1) : 0;
}

/// As many of the bytes that the host still has as it will show. Empty when it shows none.
Bytes PushedInput::request() {
    auto count = static_cast<uint32_t>(requestable());
    if (count == 0) return {};
    if (const uint8_t* bytes = input_.request_bytes(&input_, count)) return {bytes, count};
    count = std::min(count, input_.available_bytes(&input_));
    const uint8_t* bytes = count > 0 ? input_.request_bytes(&input_, count) : nullptr;
    return bytes ? Bytes(bytes, count) : Bytes{};
}

void PushedInput::confirm(size_t count) {
    if (count > 0) input_.confirm_bytes(&input_, static_cast<uint32_t>(count));
    with_host_ -= count;
}

void PushedInput::append(Bytes bytes) {
    buffer_.resize(gathered_size_);
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    gathered_size_ = buffer_.size();
    confirm(bytes.size());
}

/// A host whose buffer is smaller than a packet has no room for the rest until the beginning is taken from it.
bool PushedInput::make_room() {
    if (wanted_ <= std::max(pending(), max_request_)) return true;
    for (Bytes window = request(); !window.empty(); window = request()) append(window);
    return with_host_ == 0;
}

}  // namespace container
