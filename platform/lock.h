#pragma once

#include <mutex>

namespace platform {

/// The standard mutex rests on each system's own lock, so one definition serves POSIX and Windows.
using CriticalSection = std::mutex;
using CriticalSectionLock = std::lock_guard<CriticalSection>;

}  // namespace platform
