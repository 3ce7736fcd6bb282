// malloc and free, except that the library's 16 MiB file buffers are kept for the next use: a sanitizer takes
// milliseconds over each fresh one. The signatures are those of the host's callbacks.
#pragma once

#include <cstdint>

namespace test {

void* quick_allocate(void* context, uint64_t size);
void quick_release(void* context, void* memory);

}  // namespace test
