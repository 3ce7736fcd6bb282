// Where the data of an input lies between its padding and tags.
#pragma once

#include <optional>

#include "container/discovery/scan.h"

namespace container {

struct DataBounds {
    int64_t start = 0;
    /// A position inside the zero padding that ends the input, or its size when there is none.
    int64_t end = 0;
};

/// Nothing when the input is empty, or all zeros up to the limit. Pushed input has a `size` of 0.
std::optional<DataBounds> find_data_bounds(Reader& reader, int64_t size, int64_t limit);

/// Moves on until the next four bytes are not all zero. False when that does not happen up to the limit.
bool skip_zero_words(Reader& reader, int64_t limit);

/// The position after the ID3v2 tag at `start`, or `start` when there is none.
int64_t skip_id3_tag(Reader& reader, int64_t start);

}  // namespace container
