// Threads: exit codes, suspended start, ids; and thread-local storage slots.
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "platform/base/win_error.h"
#include "tests/platform/kernel/kernel_test_support.h"

namespace {

using zel::kernel::testing::JoinThread;
using zel::kernel::testing::StartThread;

// Runs real threads through the Win32-style calls and checks their exit codes, signalled state and
// ids, then how thread-local slots keep their values apart. StartThread runs a lambda whose DWORD
// result becomes the exit code, and JoinThread waits for the thread and hands that code back.
// Locals captured by reference stay valid because each test waits for its thread before leaving
// their scope.
TEST(Thread, ExitCodeIsStillActiveUntilTheRoutineReturns) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = StartThread([go] {
    WaitForSingleObject(go, INFINITE);
    return DWORD{42};
  });
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // A zero timeout polls without blocking, which matters because the routine is still parked on
  // the event.
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0) << "a finished thread stays signalled";
  CloseHandle(t);
  CloseHandle(go);
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  HANDLE t = StartThread(
      [&] {
        ran = true;
        return DWORD{7};
      },
      CREATE_SUSPENDED);
  // The 20 ms give a thread that wrongly started time to set the flag, so the next check does not
  // pass just because it had not been scheduled yet.
  EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
  EXPECT_FALSE(ran);
  // ResumeThread returns the suspend count from before the call: 1 for a thread created suspended,
  // which now drops to 0 and runs.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(JoinThread(t), 7u);
  EXPECT_TRUE(ran);
}

TEST(Thread, IdsAreDistinctAndMatchWhatTheThreadSees) {
  std::set<DWORD> ids{GetCurrentThreadId()};
  for (int i = 0; i < 3; ++i) {
    std::atomic<DWORD> seen{0};
    DWORD reported = 0;
    HANDLE t = StartThread(
        [&] {
          seen = GetCurrentThreadId();
          return DWORD{0};
        },
        0, &reported);
    EXPECT_EQ(GetThreadId(t), reported);
    JoinThread(t);
    // Read only after the join, when the thread's store is certain to have happened.
    EXPECT_EQ(seen.load(), reported);
    ids.insert(reported);
  }
  // The test's own id plus three workers makes 4; the set would swallow a repeated id and come out
  // smaller.
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_NE(GetCurrentThreadId(), 0u);
  EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
  EXPECT_NE(GetCurrentProcessId(), 0u);
}

TEST(Thread, BadCallsFail) {
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD code;
  // An event is a live handle of the wrong kind, and that counts as an invalid handle.
  EXPECT_FALSE(GetExitCodeThread(e, &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(ResumeThread(e), static_cast<DWORD>(-1));
  CloseHandle(e);
}

TEST(Tls, EachThreadHasItsOwnValue) {
  const DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int mine = 1, theirs = 2;
  ASSERT_TRUE(TlsSetValue(slot, &mine));
  // Starts non-null, so the null checked later must come from the thread's own read.
  std::atomic<void*> seenBefore{&mine}, seenAfter{nullptr};
  JoinThread(StartThread([&] {
    seenBefore = TlsGetValue(slot);
    TlsSetValue(slot, &theirs);
    seenAfter = TlsGetValue(slot);
    return DWORD{0};
  }));
  EXPECT_EQ(seenBefore.load(), nullptr);
  EXPECT_EQ(seenAfter.load(), &theirs);
  // Plants a stale error that the successful TlsGetValue has to clear.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(TlsGetValue(slot), &mine);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "callers tell a stored null from a failure this way";
  EXPECT_TRUE(TlsFree(slot));
}

TEST(Tls, FreedSlotReadsNullWhenAllocatedAgain) {
  const DWORD slot = TlsAlloc();
  int value = 5;
  TlsSetValue(slot, &value);
  TlsFree(slot);
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(TlsSetValue(slot, &value));
  EXPECT_FALSE(TlsFree(slot));
  const DWORD again = TlsAlloc();
  ASSERT_EQ(again, slot) << "the lowest free slot is handed out";
  EXPECT_EQ(TlsGetValue(again), nullptr);
  TlsFree(again);
  EXPECT_EQ(TlsGetValue(TLS_OUT_OF_INDEXES), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
