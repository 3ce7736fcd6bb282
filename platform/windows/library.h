#pragma once

namespace platform {

/// Loads a DLL for the rest of the process, so that imports from it whose loading was delayed cannot fail.
[[nodiscard]] bool load_library(const char* name);

}  // namespace platform
