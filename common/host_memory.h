// Buffers and containers that live in the host's memory.
#pragma once

#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/host.h"

namespace common {

/// Uninitialised bytes. The operations that allocate fail as Host::allocate does.
class HostBuffer {
public:
    HostBuffer() = default;
    HostBuffer(const Host& host, size_t size, const char* message)
        : data_(size > 0 ? static_cast<uint8_t*>(host.allocate(size, message)) : nullptr, host.deleter()),
          size_(size) {}
    HostBuffer(const Host& host, Bytes content, const char* message) : HostBuffer(host, content.size(), message) {
        std::copy(content.begin(), content.end(), data());
    }

    /// Makes room for `size` bytes. The content is lost when the buffer has to grow.
    void reserve(const Host& host, size_t size, const char* message) {
        if (size <= this->size()) return;
        data_.reset();
        *this = HostBuffer(host, size, message);
    }

    /// Null when the buffer is empty.
    uint8_t* data() const { return data_.get(); }
    size_t size() const { return data_ ? size_ : 0; }
    MutableBytes bytes() const { return {data(), size()}; }

private:
    HostPtr<uint8_t> data_;
    size_t size_ = 0;
};

/// Gives a standard container the host's memory, and the message that a failure reports.
template <typename T>
struct HostAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;

    HostAllocator(const Host& owner, const char* failure_message) : host(&owner), message(failure_message) {}
    template <typename Other>
    HostAllocator(const HostAllocator<Other>& other) : host(other.host), message(other.message) {}

    T* allocate(size_t count) { return static_cast<T*>(host->allocate(count * sizeof(T), message)); }
    void deallocate(T* memory, size_t) { host->deleter()(reinterpret_cast<std::byte*>(memory)); }
    bool operator==(const HostAllocator& other) const { return host == other.host; }

    const Host* host;
    const char* message;
};

template <typename T>
using HostVector = std::vector<T, HostAllocator<T>>;

template <typename Char>
using HostString = std::basic_string<Char, std::char_traits<Char>, HostAllocator<Char>>;

}  // namespace common
