#include "splitter/split/split_loop.h"

namespace splitter {
namespace {

/// Passes on what is buffered, or one frame after the other of AC-3 that has other bytes between its frames.
class ElementaryLoop final : public SplitLoop {
public:
    explicit ElementaryLoop(Cursor& cursor) : cursor_(cursor) {
        if (cursor.media.prefixed_ac3) ac3_framer_.emplace(*cursor.media.prefixed_ac3);
    }

    // There are no ids to go by, so the first stream that is chosen gets everything.
    void select(const stream_struct& stream) override {
        if (!stream_) stream_ = &stream;
    }

    void deselect(const stream_struct&) override { stream_ = nullptr; }

    void reset() override {
        if (ac3_framer_) ac3_framer_->reset();
    }

    Step next(Piece& piece) override {
        container::Reader& reader = cursor_.reader;
        if (reader.position() > cursor_.last) return Step::end_of_data;
        piece.bytes = ac3_framer_ ? ac3_framer_->next(reader) : take_buffered(reader);
        if (piece.bytes.empty()) return reader.shortfall();
        piece.stream = stream_;
        piece.packet_position = piece.position = reader.position() - std::ssize(piece.bytes);
        return Step::done;
    }

private:
    static common::Bytes take_buffered(container::Reader& reader) {
        const common::Bytes bytes = reader.peek(1);
        reader.consume(bytes.size());
        return bytes;
    }

    Cursor& cursor_;
    const stream_struct* stream_ = nullptr;
    std::optional<container::PrefixedAc3Framer> ac3_framer_;
};

}  // namespace

common::HostPtr<SplitLoop> make_elementary_loop(const common::Host& host, Cursor& cursor) {
    return host.make<ElementaryLoop>(kNoParserMessage, cursor);
}

}  // namespace splitter
