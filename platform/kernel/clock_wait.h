// The clock as the dispatcher sees it: the current tick in ms and how a waiter blocks until
// its deadline, whichever clock (real, manual, auto-advancing) is in use.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/base/win_types.h"

namespace zel::clock {

inline constexpr ULONGLONG kNoDeadline = UINT64_MAX;

// Microseconds on the tick clock (GetTickCount64 is this / 1000). Deadlines are in these
// units so a real-clock wait never ends short of its time-out.
ULONGLONG NowUs();
// Wall time in FILETIME units (100 ns since 1601, UTC).
ULONGLONG WallNow();

// Blocks the waiter once, holding DispatcherLock() in `lock`, until woken or its deadline
// may have come; the caller re-checks what it waits for and calls again.
void BlockUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, ULONGLONG deadline);

}  // namespace zel::clock
