// What a recogniser hands to a stream, and a stream to its listeners. Events are members that are used again.
#pragma once

#include <cstdint>

#include "common/bytes.h"

namespace SPL {

template <typename T>
class BaseEventParser;

class BaseEvent {
public:
    enum class Kind : uint8_t { unit, need_more_data, skip_invalid_packet };

    /// An event that puts a stream into `state`, a value of that stream's enumeration.
    template <typename E>
    explicit BaseEvent(E state) : state_(static_cast<uint8_t>(state)) {}
    virtual ~BaseEvent() = default;

    /// `skip` is how many of the bytes the processor steps over before it looks for the next unit.
    void Set(int64_t position, common::Bytes data, size_t skip = 0) {
        position_ = position;
        data_ = data;
        skip_ = skip;
        discontinuity_ = false;
    }
    void SetSkip(size_t skip) { skip_ = skip; }
    void MarkDiscontinuity() { discontinuity_ = true; }

    Kind GetKind() const { return kind_; }
    /// The stream position of the first byte.
    int64_t GetPosition() const { return position_; }
    /// The bytes that the recogniser was given, which may reach beyond the unit or end inside it.
    common::Bytes GetData() const { return data_; }
    size_t GetSkip() const { return skip_; }
    bool IsDiscontinuity() const { return discontinuity_; }

    template <typename E>
    E GetState() const {
        return static_cast<E>(state_);
    }

    /// The state tells which class this is.
    template <typename T>
    const T& GetHeader() const {
        return static_cast<const BaseEventParser<T>&>(*this).header;
    }

protected:
    explicit BaseEvent(Kind kind) : kind_(kind) {}

private:
    Kind kind_ = Kind::unit;
    uint8_t state_ = 0;
    bool discontinuity_ = false;
    int64_t position_ = 0;
    common::Bytes data_;
    size_t skip_ = 0;
};

/// An event with the header, or other record, that it announces.
template <typename T>
class BaseEventParser : public BaseEvent {
public:
    template <typename E>
    explicit BaseEventParser(E state) : BaseEvent(state) {}

    T header{};
};

/// Makes the processor keep the unit until more of it has arrived.
class NeedMoreDataEvent : public BaseEvent {
public:
    NeedMoreDataEvent() : BaseEvent(Kind::need_more_data) {}
};

/// Makes the processor go on at the next two sync words that lie `packet_length` apart.
class SkipInvalidPacketEvent : public BaseEvent {
public:
    SkipInvalidPacketEvent() : BaseEvent(Kind::skip_invalid_packet) {}

    size_t packet_length = 0;
};

}  // namespace SPL
