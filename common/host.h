// The host's allocator and messages, and the guard that keeps exceptions on this side of the C interface.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

#include "kv_demux/callbacks.h"

namespace common {

/// Unwinds a call whose allocation failed, after the host has been told which.
struct ReportedFailure {};

/// Destroys an object and gives its memory back to the host. It may outlive the Host that made it.
struct HostDeleter {
    decltype(demux_callbacks_struct::release) release = nullptr;
    void* context = nullptr;

    template <typename T>
    void operator()(T* object) const {
        object->~T();
        release(context, object);
    }
};

template <typename T>
using HostPtr = std::unique_ptr<T, HostDeleter>;

/// A byte count as the argument of a message's %d.
constexpr int message_size(size_t size) {
    return static_cast<int>(std::min<size_t>(size, INT_MAX));
}

/// The host's callbacks, with a default in place of each that is missing.
class Host {
public:
    explicit Host(const demux_callbacks_struct* callbacks = nullptr);

    void* context() const { return callbacks_.context; }
    HostDeleter deleter() const { return {callbacks_.release, callbacks_.context}; }

    /// Null when the host has no memory.
    void* try_allocate(size_t size) const { return callbacks_.allocate(context(), size); }
    /// On failure reports `message`, whose %d, if it has one, is the size, and throws ReportedFailure.
    void* allocate(size_t size, const char* message) const { return allocate(size, message, size); }

    /// Builds an object in the host's memory; fails as `allocate` does.
    template <typename T, typename... Args>
    HostPtr<T> make(const char* message, Args&&... args) const {
        return make_as<T>(message, sizeof(T), std::forward<Args>(args)...);
    }

    /// As `make`, for a message that quotes a fixed size.
    template <typename T, typename... Args>
    HostPtr<T> make_as(const char* message, size_t quoted_size, Args&&... args) const {
        return construct<T>(allocate(sizeof(T), message, quoted_size), std::forward<Args>(args)...);
    }

    /// As `make`, but a failure is silent and gives null.
    template <typename T, typename... Args>
    HostPtr<T> try_make(Args&&... args) const {
        void* memory = try_allocate(sizeof(T));
        return memory ? construct<T>(memory, std::forward<Args>(args)...) : nullptr;
    }

    template <typename... Args>
    void error(const char* format, Args... args) const {
        callbacks_.error(context(), format, args...);
    }

    /// Reports an error and answers false, so that a check can `return host.refuse(...)`.
    template <typename... Args>
    bool refuse(const char* format, Args... args) const {
        error(format, args...);
        return false;
    }

    template <typename... Args>
    void warning(const char* format, Args... args) const {
        callbacks_.warning(context(), format, args...);
    }

    void info(const char* text) const { callbacks_.info(context(), text); }
    void progress(int percent, const char* format) const { callbacks_.progress(context(), percent, format, percent); }

private:
    void* allocate(size_t size, const char* message, size_t quoted_size) const;

    template <typename T, typename... Args>
    HostPtr<T> construct(void* memory, Args&&... args) const {
        HostPtr<std::byte> storage(static_cast<std::byte*>(memory), deleter());
        HostPtr<T> object(new (memory) T(std::forward<Args>(args)...), deleter());
        std::ignore = storage.release();
        return object;
    }

    demux_callbacks_struct callbacks_{};
};

/// Runs a step whose failing global allocations have a message of their own.
template <typename Step>
auto reporting(const Host& host, const char* message, Step&& step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        host.error(message);
        throw ReportedFailure{};
    }
}

/// Runs the body of an export or of an installed handler. A failed allocation makes the result `failure`.
template <typename Result, typename Body>
Result guarded(const Host& host, Result failure, Body&& body) {
    try {
        return body();
    } catch (const ReportedFailure&) {
        return failure;
    } catch (const std::exception&) {
        host.error("Unable to allocate memory");
        return failure;
    }
}

}  // namespace common
