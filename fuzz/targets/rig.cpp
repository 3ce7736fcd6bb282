/*
 * Supplies callbacks whose allocator keeps up to four 16 MiB buffers and lends them out again, so
 * that repeated runs need not allocate them anew. Other sizes, and a fifth buffer wanted at once,
 * go to malloc. The buffers are static, shared by all users of the callbacks and not locked.
 */
#include "fuzz/targets/rig.h"

#include <cstdlib>

namespace fuzz {
namespace {

constexpr size_t kFileBufferSize = 16 * common::kMiB;

struct FileBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    bool is_lent = false;
};

using FileBuffers = std::array<FileBuffer, 4>;

void* allocate(void* context, uint64_t size) {
    for (FileBuffer& buffer : *static_cast<FileBuffers*>(context)) {
        // The size is tested first, so that a request of another size marks no buffer as lent.
        if (size != kFileBufferSize || std::exchange(buffer.is_lent, true)) continue;
        if (!buffer.bytes) buffer.bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
        return buffer.bytes.get();
    }
    return std::malloc(size);
}

void release(void* context, void* memory) {
    for (FileBuffer& buffer : *static_cast<FileBuffers*>(context))
        if (buffer.bytes.get() == memory && std::exchange(buffer.is_lent, false)) return;
    std::free(memory);
}

}  // namespace

const demux_callbacks_struct* quick_callbacks() {
    static FileBuffers buffers;
    static const demux_callbacks_struct callbacks{.context = &buffers, .allocate = allocate, .release = release};
    return &callbacks;
}

}  // namespace fuzz
