// Critical sections (recursive, per thread) and the interlocked operations.
#include <gtest/gtest.h>

#include "tests/platform/kernel/kernel_test_support.h"

namespace {

using zel::kernel::testing::JoinThread;
using zel::kernel::testing::StartThread;

// A critical section as callers hold one: a plain member of their object.
struct Guarded {
  // Pairing these calls with the object's lifetime deletes the section on every way out of a test.
  Guarded() { InitializeCriticalSection(&cs); }
  ~Guarded() { DeleteCriticalSection(&cs); }
  CRITICAL_SECTION cs;
  LONG counter = 0;
};

// A try by the owner would succeed by recursion, so only another thread can show whether the
// section is held. It leaves again if it got in, so the state is unchanged, and the result travels
// back as the exit code.
BOOL TryFromAnotherThread(CRITICAL_SECTION* cs) {
  return static_cast<BOOL>(JoinThread(StartThread([cs] {
    const BOOL got = TryEnterCriticalSection(cs);
    if (got) LeaveCriticalSection(cs);
    return static_cast<DWORD>(got);
  })));
}

TEST(CriticalSection, RecursiveForTheOwnerExclusiveForOthers) {
  Guarded g;
  EnterCriticalSection(&g.cs);
  // A successful try adds a full level, which needs a Leave of its own: two levels here, two calls
  // below.
  EXPECT_TRUE(TryEnterCriticalSection(&g.cs));
  EXPECT_EQ(g.cs.RecursionCount, 2);
  EXPECT_EQ(g.cs.OwningThread, GetCurrentThreadId());
  EXPECT_FALSE(TryFromAnotherThread(&g.cs));
  LeaveCriticalSection(&g.cs);
  EXPECT_FALSE(TryFromAnotherThread(&g.cs)) << "one level is still held";
  LeaveCriticalSection(&g.cs);
  EXPECT_EQ(g.cs.OwningThread, 0u);
  EXPECT_TRUE(TryFromAnotherThread(&g.cs));
}

TEST(CriticalSection, SerialisesThreads) {
  Guarded g;
  constexpr int kThreads = 4, kRounds = 2000;
  HANDLE threads[kThreads];
  for (HANDLE& t : threads) {
    t = StartThread([&g] {
      for (int i = 0; i < kRounds; ++i) {
        EnterCriticalSection(&g.cs);
        const LONG seen = g.counter;  // a plain read-modify-write the section must protect
        g.counter = seen + 1;
        LeaveCriticalSection(&g.cs);
      }
      return DWORD{0};
    });
  }
  // The threads use g by reference, so all of them must have ended before it is read or destroyed.
  EXPECT_EQ(WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  // 4 * 2000 = 8000; two threads reading the same value would lose an update and end lower.
  EXPECT_EQ(g.counter, kThreads * kRounds);
}

// Increment and Decrement return the new value; Exchange, ExchangeAdd and CompareExchange return
// the old one. So adding 3 to 9 returns 9 and leaves 12.
TEST(Interlocked, ReturnValues) {
  volatile LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12) << "no match: unchanged";
  EXPECT_EQ(v, 12);
  // The new value comes before the comparand: 12 matches, so 1 is stored and the old 12 returned.
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
  int a = 0, b = 0;
  void* volatile p = &a;
  // p held &a, which matches, so it now holds &b, and the next exchange returns that.
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
  EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &b);
  EXPECT_EQ(p, nullptr);
}

TEST(Interlocked, IncrementsFromManyThreadsAllCount) {
  volatile LONG counter = 0;
  constexpr int kThreads = 4, kRounds = 5000;
  HANDLE threads[kThreads];
  for (HANDLE& t : threads) {
    t = StartThread([&counter] {
      for (int i = 0; i < kRounds; ++i) InterlockedIncrement(&counter);
      return DWORD{0};
    });
  }
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  for (HANDLE t : threads) CloseHandle(t);
  EXPECT_EQ(counter, kThreads * kRounds);
}

}  // namespace
