#pragma once

#include <memory>

#include "spl/base/event.h"
#include "spl/base/stream.h"

namespace SPL {

/// Finds the units in a stream's bytes, parses their headers in place and has the stream announce them.
class ParserProcessorBase {
public:
    virtual ~ParserProcessorBase() = default;

    /// `position` is the stream position of `data`. The next call must begin with the bytes that this one did not
    /// consume. With `discontinuity` the first event is marked.
    virtual void Process(int64_t position, common::Bytes data, bool discontinuity) = 0;
    /// The data ends with `data`, which begins as the next Process's would. A recogniser that waits for what follows
    /// a unit has it judged without that.
    virtual void Finish(int64_t position, common::Bytes data) = 0;
    /// Before a seek. The stream's listeners stay.
    virtual void Reset() = 0;
    virtual void ForwardToStream(int64_t position, common::Bytes data) = 0;

    /// How many bytes at the front of its data the last Process is done with.
    size_t GetConsumedBytes() const { return consumed_; }
    /// How far the current unit reaches beyond that data.
    size_t GetPendingSkip() const { return continuation_.skip; }

protected:
    size_t consumed_ = 0;
    ParseContinuation continuation_;
};

template <typename Parser, typename ParserConsumer, typename Stream>
class ParserProcessor final : public ParserProcessorBase {
public:
    ~ParserProcessor() override { stream_.Release(); }

    void Process(int64_t position, common::Bytes data, bool discontinuity) override {
        if (continuation_.pending != 0 && continuation_.target)
            continuation_.target->OnData(position, data, continuation_, discontinuity);
        const size_t continued = std::min(data.size(), continuation_.skip);
        if (continued != 0) {
            continuation_.skip -= continued;
            scanner_.Reset();
        }
        consumed_ =
            continued + Scan(position + static_cast<int64_t>(continued), data.subspan(continued), discontinuity);
    }

    void Finish(int64_t position, common::Bytes data) override {
        if constexpr (requires { recogniser_.MarkEnded(); }) {
            recogniser_.MarkEnded();
            Process(position, data, /*discontinuity=*/false);
        } else {
            consumed_ = 0;
        }
    }

    void Reset() override {
        ResetKeepStream();
        stream_.ResetContinuation();
    }

    void ResetKeepStream() {
        consumed_ = 0;
        continuation_ = {};
        scanner_.Reset();
        recogniser_.Reset();
    }

    void ForwardToStream(int64_t position, common::Bytes data) override { stream_.OnForward(position, data); }
    /// A new processor for the same format; no state is copied.
    std::unique_ptr<ParserProcessor> Clone() const { return std::make_unique<ParserProcessor>(); }

    ParserConsumer& GetParserConsumer() { return recogniser_; }
    Stream& GetStream() { return stream_; }

private:
    size_t Scan(int64_t position, common::Bytes data, bool discontinuity) {
        scanner_.ExtendData(data);
        bool delivered = false;
        for (common::Bytes unit; !(unit = scanner_.FindNext()).empty();) {
            BaseEvent* event = recogniser_.OnUnit(position + static_cast<int64_t>(scanner_.GetUnitOffset()), unit);
            if (!event) continue;
            if (event->GetKind() == BaseEvent::Kind::unit) {
                if (discontinuity && !delivered) event->MarkDiscontinuity();
                delivered = true;
                stream_.OnEvent(*event, continuation_);
                if (continuation_.skip != 0) continuation_.skip -= scanner_.Skip(continuation_.skip);
            } else if (event->GetKind() == BaseEvent::Kind::skip_invalid_packet) {
                Resynchronise(unit, static_cast<SkipInvalidPacketEvent*>(event)->packet_length);
            } else if (scanner_.WaitForMore()) {
                break;
            }
        }
        const size_t scanned = scanner_.GetPosition();
        if (!delivered) stream_.OnUnparsedBytes(position, data.first(scanned));
        scanner_.DropScanned();
        return scanned;
    }

    void Resynchronise(common::Bytes unit, size_t packet_length) {
        for (size_t at = 1; at + packet_length < unit.size(); ++at) {
            at += Parser::Find(unit.subspan(at));
            const common::Bytes next = common::take(common::drop(unit, at + packet_length), Parser::kSyncLength);
            if (!next.empty() && Parser::Find(next) == 0) {
                scanner_.Skip(at);
                return;
            }
        }
    }

    Parser scanner_;
    ParserConsumer recogniser_;
    Stream stream_;
};

}  // namespace SPL
