// Cuts the inputs that have no packet lengths to go by.
#pragma once

#include <optional>

#include "container/input/reader.h"

namespace container {

/// The other bytes that some AC-3 files have before every frame.
constexpr size_t kAc3PrefixSize = 16;

/// What detection learns about such a file.
struct PrefixedAc3 {
    size_t frame_size = 0;
    /// False when the bytes of every 16-bit word are swapped.
    bool in_stream_order = true;
};

class PrefixedAc3Framer {
public:
    explicit PrefixedAc3Framer(const PrefixedAc3& layout) : layout_(layout) {}

    void reset() { gap_ = kAc3PrefixSize; }
    /// Consumes the next frame, or what the input has of it. Empty at the end of the data and on a failure.
    common::Bytes next(Reader& reader);

private:
    PrefixedAc3 layout_;
    size_t gap_ = kAc3PrefixSize;
};

/// A piece of a PES packet of length 0, which runs up to the next start code of its own stream.
struct UnboundedPiece {
    common::Bytes bytes;
    bool ends_packet;
};

/// Consumes the next piece, of at most `max_size` bytes. Nothing at the end of the data and on a failure.
std::optional<UnboundedPiece> next_unbounded_piece(Reader& reader, uint8_t stream_id, size_t max_size);

}  // namespace container
