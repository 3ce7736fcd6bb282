// Follows a file that is still being written.
#pragma once

#include "engine/index/indexer.h"

namespace engine {

/// The size by which the host says that the file has been written to its end.
constexpr int64_t kFileIsComplete = -1;

enum class Growth : uint8_t { none, taken_in, failed };

/// Takes the file's new size, and extends the durations or the index over what it has gained. `size` counts with host
/// I/O, or when it is kFileIsComplete, which makes the settings ask for an ordinary file at the next Open.
Growth update_file_size(Setup& setup, Media& media, Indexer& indexer, int64_t size);

}  // namespace engine
