#pragma once

#include "engine/media.h"
#include "engine/setup.h"

namespace engine {

/// Fills in a new media from an IFO file: the VOB files, and a program for each title or each language of a menu.
bool open_ifo(const Setup& setup, Media& media, platform::PathView name, const container::FileSizer& size_of);

}  // namespace engine
