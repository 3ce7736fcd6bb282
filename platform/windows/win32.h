/*
 * Includes windows.h without the min and max macros that would break std::min.
 */
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform {

// as_wide reinterprets units in place.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* as_wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

}  // namespace platform
