#pragma once

#include "splitter/split/piece.h"

namespace splitter {

enum class Delivery { taken, bytes_refused, record_refused };

/// Brings pieces to the host. Their bytes are never copied on the way.
class Courier {
public:
    explicit Courier(const common::Host& host) : host_(host) {}

    /// Writes a piece to a push output, and sends the records that describe it.
    Delivery send_downstream(bufstream& output, const Piece& piece) const;
    /// The record that lends a piece to a host that pulls.
    payload_info_struct lend(const Piece& piece) const;

private:
    payload_info_struct describe(const Piece& piece) const;

    const common::Host& host_;
    /// Compilers clear a record of this size with a string instruction, which takes as long as a whole transport
    /// packet does otherwise. Copying one that they cannot know to be blank takes a few moves.
    payload_info_struct blank_{};
};

}  // namespace splitter
