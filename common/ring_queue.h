/*
 * Keeps the elements between two counters that run upwards and are reduced to a slot by a mask
 * when an element is accessed. Their difference is the size, so a full queue and an empty one stay
 * distinct. A push into a full queue doubles the storage; popping just advances the head and
 * leaves the old value in its slot until it is overwritten.
 */
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "common/compiler.h"

namespace common {

/// A first-in, first-out queue that reuses its storage, so that a running stream allocates nothing.
template <typename T>
class RingQueue {
public:
    bool empty() const { return head_ == tail_; }
    size_t size() const { return tail_ - head_; }

    /// Index 0 is the oldest element.
    T& operator[](size_t index) { return slots_[(head_ + index) & (capacity_ - 1)]; }
    const T& operator[](size_t index) const { return slots_[(head_ + index) & (capacity_ - 1)]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }

    void push_back(const T& value) {
        if (size() == capacity_) grow();
        slots_[tail_++ & (capacity_ - 1)] = value;
    }

    void pop_front() { ++head_; }
    // Returns a copy. As with pop_front, the queue must not be empty, or the head would pass the
    // tail and size() would wrap.
    T take_front() { return slots_[head_++ & (capacity_ - 1)]; }
    void clear() { head_ = tail_ = 0; }

    class Iterator {
    public:
        // The index counts from the front, so a pop during iteration shifts what it refers to.
        Iterator(const RingQueue& queue, size_t index) : queue_(&queue), index_(index) {}
        const T& operator*() const { return (*queue_)[index_]; }
        void operator++() { ++index_; }
        bool operator==(const Iterator&) const = default;

    private:
        const RingQueue* queue_;
        size_t index_;
    };

    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    static constexpr size_t kFirstCapacity = 16;

    KV_NOINLINE void grow() {
        std::vector<T> larger(capacity_ == 0 ? kFirstCapacity : 2 * capacity_);
        for (size_t index = 0; index < size(); ++index) larger[index] = (*this)[index];
        // The tail must be set while the old head still stands, because size() reads both: head 5
        // and tail 21 become 0 and 16.
        tail_ = size();
        head_ = 0;
        slots_ = std::move(larger);
        capacity_ = slots_.size();
    }

    std::vector<T> slots_;
    size_t capacity_ = 0;  // a power of two
    size_t head_ = 0;
    size_t tail_ = 0;
};

}  // namespace common
