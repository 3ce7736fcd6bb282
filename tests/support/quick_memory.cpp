/*
 * Lends up to eight buffers of 16 MiB from a table under a lock and passes other requests to
 * malloc and free.
 */
#include "tests/support/quick_memory.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace test {
namespace {

constexpr uint64_t kFileBufferSize = 16 << 20;

struct FileBuffer {
    void* memory = nullptr;
    bool is_lent = false;
};

std::mutex g_lock;
std::array<FileBuffer, 8> g_buffers;

}  // namespace

void* quick_allocate(void* /*context*/, uint64_t size) {
    if (size != kFileBufferSize) return std::malloc(size);
    const std::lock_guard lock(g_lock);
    for (FileBuffer& buffer : g_buffers) {
        // Tests and claims in one step: a lent buffer stays lent and is skipped, a free one is now
        // taken.
        if (std::exchange(buffer.is_lent, true)) continue;
        if (!buffer.memory) buffer.memory = std::malloc(size);
        return buffer.memory;
    }
    // All eight are lent; quick_release finds no match for this block and frees it.
    return std::malloc(size);
}

void quick_release(void* /*context*/, void* memory) {
    const std::lock_guard lock(g_lock);
    for (FileBuffer& buffer : g_buffers)
        if (buffer.memory == memory && std::exchange(buffer.is_lent, false)) return;
    std::free(memory);
}

}  // namespace test
