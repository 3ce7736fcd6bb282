#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace common {

/// A way to get memory, and the base of objects that live in such memory: `new (allocator) T` stores the allocator in
/// front of the object, where `delete` finds it again.
struct BaseAllocator {
    void* context = nullptr;
    void* (*allocate)(void* context, size_t size) = nullptr;
    void (*free)(void* context, void* memory) = nullptr;

    /// The given allocator when it has both functions, or else the C runtime's.
    static BaseAllocator ResolveAllocator(const BaseAllocator* allocator);

    static void* operator new(size_t size, const BaseAllocator* allocator);
    static void operator delete(void* object);
    /// Runs when a constructor throws.
    static void operator delete(void* object, const BaseAllocator* allocator);

    struct Deleter {
        const BaseAllocator* allocator;
        void operator()(void* memory) const { allocator->free(allocator->context, memory); }
    };

    template <typename T>
    using Ptr = std::unique_ptr<T, Deleter>;

    /// A zeroed value, which must not outlive this allocator.
    template <typename T>
    Ptr<T> make() const {
        static_assert(std::is_trivially_destructible_v<T>);
        return Ptr<T>(::new (allocate_or_throw(sizeof(T))) T{}, Deleter{this});
    }

private:
    void* allocate_or_throw(size_t size) const;
};

}  // namespace common
