/*
 * Loads a DLL and drops the handle, leaving its reference count raised.
 */
#include "platform/windows/library.h"

#include "platform/windows/win32.h"

namespace platform {

bool load_library(const char* name) {
    return LoadLibraryA(name) != nullptr;
}

}  // namespace platform
