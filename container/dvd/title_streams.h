// The streams of a title: those that its program chains offer and that its cells do hold.
#pragma once

#include "container/dvd/vobu.h"

namespace container {

/// An audio or subpicture stream. Its bytes lie in the IFO file.
struct TitleStream {
    common::StreamClass stream_class = common::StreamClass::other;
    StreamIds ids;
    /// Audio: the two letters of ISO 639, or empty.
    common::Bytes language;
    /// Subpictures: the 16 colours.
    common::Bytes palette;
};

/// False when the first video packet is scrambled or there is none, which has been reported.
bool check_unscrambled(const common::Host& host, Reader& reader);

/// Audio first, and each stream once.
std::vector<TitleStream> list_title_streams(const Ifo& ifo, const Title& title);

/// Keeps the streams that occur in the first `scan_size_mb` MiB of the cells; for 0 or less, in as much as suits each
/// kind of stream. False when reading fails.
bool find_streams_in_title(Reader& reader, const CellList& cells, int32_t scan_size_mb,
                           std::vector<TitleStream>& streams);

}  // namespace container
