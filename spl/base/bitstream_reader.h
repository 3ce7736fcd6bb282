#pragma once

#include "common/bitstream_reader.h"

namespace SPL {

using common::BitstreamReader;

}  // namespace SPL
