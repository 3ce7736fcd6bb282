#pragma once

#include "engine/demux/input_stream.h"

namespace engine {

enum class DurationResult : uint8_t {
    found,
    /// More of the tail may tell.
    unknown,
    /// No reading of the tail can tell, as when the times go back.
    hopeless,
};

/// Finds a stream's last time and position, and its duration, from the units of the input's tail in its queue.
DurationResult compute_stream_duration(const input_stream_struct& input);

}  // namespace engine
