// cLock leaves its critical section once for every entry it made, and nothing without one.
#include "core/lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Whether another thread can enter the section now.
bool FreeForOthers(LPCRITICAL_SECTION cs) {
  bool entered = false;
  std::thread([&] {
    entered = TryEnterCriticalSection(cs) != FALSE;
    if (entered) LeaveCriticalSection(cs);
  }).join();
  return entered;
}

TEST(LockGuard, LeavesOnceForEveryLock) {
  CRITICAL_SECTION cs;
  ASSERT_EQ(InitCritSec(&cs), &cs);
  for (int locks : {0, 1, 3}) {
    {
      cLock guard(&cs);
      for (int i = 0; i < locks; ++i) guard.Lock();
      EXPECT_EQ(cs.RecursionCount, locks);
      EXPECT_EQ(FreeForOthers(&cs), locks == 0);
    }
    EXPECT_EQ(cs.RecursionCount, 0) << locks << " locks";
    EXPECT_TRUE(FreeForOthers(&cs));
  }
  DeleteCritSec(&cs);
}

TEST(LockGuard, EntriesMadeByTheOwnerOutsideTheGuardStay) {
  CRITICAL_SECTION cs;
  InitCritSec(&cs);
  EnterCriticalSection(&cs);
  {
    cLock guard(&cs);
    guard.Lock();
    guard.Lock();
  }
  EXPECT_EQ(cs.RecursionCount, 1);
  LeaveCriticalSection(&cs);
  DeleteCritSec(&cs);
}

TEST(LockGuard, WithoutASectionLockDoesNothing) {
  cLock guard;
  guard.Lock();
  EXPECT_EQ(InitCritSec(nullptr), nullptr);
  DeleteCritSec(nullptr);
}

}  // namespace
