// The loops that walk each kind of container from one piece of a chosen stream to the next.
#pragma once

#include "container/dvd/navigator.h"
#include "container/input/search.h"
#include "splitter/split/piece.h"

namespace splitter {

using container::Step;

/// A parser's place in the input.
struct Cursor {
    const Media& media;
    container::Reader reader;
    container::Navigator navigator;
    /// No packet that begins after this position is read.
    int64_t last = container::kNoLimit;

    /// Moves a time stamp that was read at a position to the time line of the DVD title or play list.
    int64_t on_time_line(int64_t time, int64_t position) const {
        return time < 0 ? time : time + navigator.time_offset() + media.files.time_offset_at(position);
    }
};

class SplitLoop {
public:
    virtual ~SplitLoop() = default;

    /// The stream takes the place of any other with the same ids. It must stay where it is until it is deselected.
    virtual void select(const stream_struct& stream) = 0;
    virtual void deselect(const stream_struct& stream) = 0;
    /// Forgets all that was under way, because the reader has moved.
    virtual void reset() = 0;
    /// Consumes the input up to the end of the next piece, and fills in a fresh `piece`. A piece is empty only where an
    /// output takes no bytes of a PES packet of length 0. When pushed input runs out, the next call goes on from there.
    virtual Step next(Piece& piece) = 0;
};

constexpr const char* kNoParserMessage = "Unable to allocate %d bytes for parser";

common::HostPtr<SplitLoop> make_elementary_loop(const common::Host& host, Cursor& cursor);
common::HostPtr<SplitLoop> make_system_loop(const common::Host& host, Cursor& cursor);
common::HostPtr<SplitLoop> make_transport_loop(const common::Host& host, Cursor& cursor);
common::HostPtr<SplitLoop> make_pva_loop(const common::Host& host, Cursor& cursor);

}  // namespace splitter
