#pragma once

#include "engine/media.h"

namespace engine {

/// The whole of mp2DemuxSaveIndex, for an open file. False when the output refuses, which has been reported.
bool write_index(const common::Host& host, const Media& media, bufstream& output);

}  // namespace engine
