// Each target takes any bytes, and fails a GoogleTest expectation when the library does what it must not.
#pragma once

#include "common/bytes.h"

namespace fuzz {

/// A file, through host I/O.
void demux_file(common::Bytes input);
void split_file(common::Bytes input);
/// A feed, in pieces.
void demux_feed(common::Bytes input);
void split_feed(common::Bytes input);
/// An index for one of the tests' clips.
void load_index(common::Bytes input);
/// Files among which is an IFO file or a play list, for both families.
void open_folder(common::Bytes input);
/// One stream's payload, for the parser manager.
void parse_stream(common::Bytes input);

}  // namespace fuzz
