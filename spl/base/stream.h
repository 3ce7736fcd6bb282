// A stream turns the events of its format into a state, and tells its listeners.
#pragma once

#include <algorithm>
#include <vector>

#include "spl/base/event.h"
#include "spl/base/relation.h"

namespace SPL {

class StreamStateHelper;

/// A listener. The event, and the header in it, last only for the call.
class BaseNotify {
public:
    virtual ~BaseNotify() = default;
    virtual void Notify(const StreamStateHelper& source) = 0;
};

class StreamStateHelper {
public:
    void AddListener(BaseNotify& listener) {
        if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
            listeners_.push_back(&listener);
    }
    void RemoveListener(BaseNotify& listener) { std::erase(listeners_, &listener); }

    const BaseEvent& GetCurrentEvent() const { return *current_event_; }

protected:
    /// Makes the event the current one and calls the listeners in the order in which they were added.
    void NotifyAll(const BaseEvent& event) {
        current_event_ = &event;
        for (BaseNotify* listener : listeners_) listener->Notify(*this);
    }

private:
    std::vector<BaseNotify*> listeners_;
    const BaseEvent* current_event_ = nullptr;
};

/// A publisher whose events have states of the enumeration `E`.
template <typename E>
class StreamState : public StreamStateHelper {
public:
    E GetState() const { return GetCurrentEvent().template GetState<E>(); }
};

class BaseEventConsumer;

/// What a unit carries over from one call of the processor to the next.
struct ParseContinuation {
    /// As `pending`: the unit runs up to the next unit start.
    static constexpr size_t kUnbounded = SIZE_MAX;

    /// The bytes of the current unit that the processor has yet to step over.
    size_t skip = 0;
    /// The bytes that `target` expects from later calls, through OnData.
    size_t pending = 0;
    BaseEventConsumer* target = nullptr;
};

/// The side of a stream that the processor talks to.
class BaseEventConsumer {
public:
    virtual ~BaseEventConsumer() = default;

    virtual void OnEvent(const BaseEvent& event, ParseContinuation& continuation) = 0;
    virtual void OnData(int64_t /*position*/, common::Bytes, ParseContinuation&, bool /*discontinuity*/) {}
    virtual void OnUnparsedBytes(int64_t /*position*/, common::Bytes) {}
    virtual void ResetContinuation() {}
};

class BaseStream : public BaseRelation {
public:
    /// Takes a message from the processor's owner. No format has a use for one.
    void OnForward(int64_t /*position*/, common::Bytes) {}
};

/// The stream of every format whose units need nothing but their headers announced.
template <typename E>
class HeaderStream final : public BaseStream, public BaseEventConsumer, public StreamState<E> {
public:
    void OnEvent(const BaseEvent& event, ParseContinuation& continuation) override {
        this->NotifyAll(event);
        continuation.skip = event.GetSkip();
    }
};

}  // namespace SPL
