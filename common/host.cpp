/*
 * Completes the host's callback table so that Host can call any slot without testing it, and turns
 * a failed allocation into a message and an exception.
 */
#include "common/host.h"

#include <cstdlib>

namespace common {
namespace {

void* default_allocate(void*, uint64_t size) {
    return std::malloc(size);
}

void default_release(void*, void* memory) {
    std::free(memory);
}

void ignore_message(void*, const char*, ...) {}
void ignore_info(void*, const char*) {}
void ignore_progress(void*, int32_t, const char*, int32_t) {}

}  // namespace

Host::Host(const demux_callbacks_struct* callbacks) {
    if (callbacks) callbacks_ = *callbacks;
    // The two are replaced together, since memory from one allocator must not reach the other's
    // release.
    if (!callbacks_.allocate || !callbacks_.release) {
        callbacks_.allocate = default_allocate;
        callbacks_.release = default_release;
    }
    if (!callbacks_.error) callbacks_.error = ignore_message;
    if (!callbacks_.warning) callbacks_.warning = ignore_message;
    if (!callbacks_.info) callbacks_.info = ignore_info;
    if (!callbacks_.progress) callbacks_.progress = ignore_progress;
}

void* Host::allocate(size_t size, const char* message, size_t quoted_size) const {
    if (void* memory = try_allocate(size)) return memory;
    // Reported before the throw, because guarded adds no message for ReportedFailure.
    error(message, message_size(quoted_size));
    throw ReportedFailure{};
}

}  // namespace common
