/*
 * Feeds a parser whose input is one elementary stream, with no container packets to route by. Each
 * step takes one piece from the reader and sends it to the parser's first stream. The base loop
 * cuts pieces by size alone, while the derived one overrides only how a piece is found and lets
 * its framer cut it.
 */
#include "engine/demux/parser.h"
#include "engine/demux/routing.h"

namespace engine {
namespace {

using common::Bytes;

/// Gives the parser's first stream all that there is.
class ElementaryLoop : public SplitLoop {
public:
    using SplitLoop::SplitLoop;

    Step step() override {
        container::Reader& reader = parser_.reader;
        if (parser_.streams.empty()) return Step::error;
        // A piece that begins exactly at the stop position is still read.
        if (reader.position() > parser_.stop_position) return Step::end_of_data;
        input_stream_struct& input = parser_.streams.front();
        const Bytes piece = next_piece(input);
        if (piece.empty()) return reader.shortfall();
        // The piece has been consumed by now, so its start lies its own size back: after 4096
        // bytes that end at 20480, the position sent is 16384.
        const int64_t position = reader.position() - std::ssize(piece);
        send_downstream(input, {.file_pos = position, .packet_file_pos = position}, piece);
        return Step::done;
    }

private:
    virtual Bytes next_piece(const input_stream_struct& input) {
        const Bytes piece = common::take(parser_.reader.peek(1), input.max_piece_size);
        parser_.reader.consume(piece.size());
        return piece;
    }
};

class PrefixedAc3Loop final : public ElementaryLoop {
public:
    PrefixedAc3Loop(parser_struct& parser, const container::PrefixedAc3& layout)
        : ElementaryLoop(parser), framer_(layout) {}

    void reset() override { framer_.reset(); }

private:
    Bytes next_piece(const input_stream_struct& /*input*/) override { return framer_.next(parser_.reader); }

    container::PrefixedAc3Framer framer_;
};

}  // namespace

std::unique_ptr<SplitLoop> split_raw_es(parser_struct& parser) {
    return std::make_unique<ElementaryLoop>(parser);
}

std::unique_ptr<SplitLoop> split_ac3_es(parser_struct& parser) {
    return std::make_unique<PrefixedAc3Loop>(parser, parser.media.prefixed_ac3.value());
}

}  // namespace engine
