/*
 * Serves objects from a caller's allocator and gives their memory back without being told which
 * one it was. operator new puts a copy of the resolved allocator directly before the object, and
 * operator delete steps back over it to find the function and context to free with.
 */
#include "common/base_allocator.h"

#include <cstdlib>

namespace common {

BaseAllocator BaseAllocator::ResolveAllocator(const BaseAllocator* allocator) {
    // Half an allocator is ignored, so that memory is never freed by a stranger's function.
    if (allocator && allocator->allocate && allocator->free) return *allocator;
    return {nullptr, [](void*, size_t size) { return std::malloc(size); },
            [](void*, void* memory) { std::free(memory); }};
}

void* BaseAllocator::operator new(size_t size, const BaseAllocator* allocator) {
    const BaseAllocator resolved = ResolveAllocator(allocator);
    auto* header = ::new (resolved.allocate_or_throw(sizeof(BaseAllocator) + size)) BaseAllocator(resolved);
    return header + 1;
}

void BaseAllocator::operator delete(void* object) {
    if (!object) return;
    BaseAllocator* header = static_cast<BaseAllocator*>(object) - 1;
    header->free(header->context, header);
}

void BaseAllocator::operator delete(void* object, const BaseAllocator*) {
    operator delete(object);
}

void* BaseAllocator::allocate_or_throw(size_t size) const {
    void* memory = allocate(context, size);
    if (!memory) throw std::bad_alloc();
    return memory;
}

}  // namespace common
