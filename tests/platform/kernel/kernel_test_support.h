// Test helpers: start a lambda as a CreateThread thread, and wait for threads to finish.
#pragma once

#include <functional>
#include <memory>

#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

namespace zel::kernel::testing {

inline HANDLE StartThread(std::function<DWORD()> body, DWORD flags = 0, DWORD* threadId = nullptr) {
  auto* owned = new std::function<DWORD()>(std::move(body));
  HANDLE h = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        std::unique_ptr<std::function<DWORD()>> f(static_cast<std::function<DWORD()>*>(p));
        return (*f)();
      },
      owned, flags, threadId);
  if (!h) delete owned;
  return h;
}

// Waits (without a time-out, so it works on any clock) and closes the handle.
inline DWORD JoinThread(HANDLE thread) {
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

}  // namespace zel::kernel::testing
