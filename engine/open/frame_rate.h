// The frame rate of a video stream, from the PES time stamps of its first units.
#pragma once

#include "engine/demux/input_stream.h"

namespace engine {

/// The rate that the stamps of the units, in the order of decoding, bear out: `stated` where they agree with it, or
/// else the rate that they measure. 0 where they tell none.
double rate_by_time_stamps(const UnitQueue& units, double stated = 0);

}  // namespace engine
