#pragma once

#include "spl/base/event.h"

namespace SPL {

/// The base of the recognisers. Each adds `BaseEvent* OnUnit(int64_t position, common::Bytes unit)`, which answers
/// with the event of the header that it found, with the NeedMoreDataEvent, or with null for a unit to pass over.
class BaseParserConsumer {
public:
    /// Before a seek. A recogniser with state to forget hides this.
    void Reset() {}

protected:
    /// Parses the event's header, and answers as OnUnit does.
    template <typename T, typename... Context>
    BaseEvent* Recognise(BaseEventParser<T>& event, int64_t position, common::Bytes unit, const Context&... context) {
        if (!event.header.Parse(unit, context...)) return event.header.NeedMoreData() ? &need_more_data_ : nullptr;
        event.Set(position, unit);
        return &event;
    }

    /// The same for a parameter set, which its store parses and keeps. The event points at the stored set.
    template <typename Set, typename Store>
    BaseEvent* RecogniseSet(BaseEventParser<const Set*>& event, Store& store, int64_t position, common::Bytes unit) {
        event.header = store.Parse(unit);
        if (!event.header) return store.NeedMoreData() ? &need_more_data_ : nullptr;
        event.Set(position, unit);
        return &event;
    }

    NeedMoreDataEvent need_more_data_;
    SkipInvalidPacketEvent skip_invalid_packet_;
};

/// The recogniser of a format that is a row of frames, whose one kind of header tells the size of its frame.
template <typename Header, auto kState, auto kGetSize = &Header::GetFrameSize>
class FrameParserConsumer : public BaseParserConsumer {
public:
    BaseEvent* OnUnit(int64_t position, common::Bytes unit) {
        BaseEvent* event = Recognise(frame_, position, unit);
        if (event == &frame_) frame_.SetSkip((frame_.header.*kGetSize)());
        return event;
    }

private:
    BaseEventParser<Header> frame_{kState};
};

}  // namespace SPL
