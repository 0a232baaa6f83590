// The reference count and the handle under one lock.
#include "core/stack_down_event.h"

#include <mutex>

#include "platform/kernel/sync.h"

namespace {
struct StackDownState {
  std::mutex lock;
  int references = 0;
  HANDLE event = nullptr;
};

StackDownState& State() {
  static StackDownState state;
  return state;
}
}  // namespace

void AcquireStackDownEvent() {
  StackDownState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.references++ == 0) s.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

void ReleaseStackDownEvent() {
  StackDownState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.references == 0) return;
  if (--s.references == 0 && s.event != nullptr) {
    CloseHandle(s.event);
    s.event = nullptr;
  }
}

void SignalStackDownEvent() {
  StackDownState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.event != nullptr) SetEvent(s.event);
}

HANDLE StackDownEvent() {
  StackDownState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.event;
}

HANDLE TakeStackDownEventForWait() {
  StackDownState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.references++ == 0) s.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (s.event != nullptr) ResetEvent(s.event);
  return s.event;
}
