// Mutexes and semaphores: ownership, recursion, abandonment, names and counts.
#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "tests/platform/kernel/kernel_test_support.h"

namespace {

using zel::kernel::testing::JoinThread;
using zel::kernel::testing::StartThread;

// What another thread gets from a zero time-out wait on the handle (it releases what it took).
DWORD TryFromAnotherThread(HANDLE mutex) {
  // Ownership belongs to a thread, so a wait by the owner would just succeed again; a second
  // thread is needed to see whether the mutex is taken.
  return JoinThread(StartThread([mutex] {
    const DWORD r = WaitForSingleObject(mutex, 0);
    // A wait that reports abandonment also grants ownership. Ending the thread without a release
    // would abandon the mutex and change what the next wait returns.
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) ReleaseMutex(mutex);
    return r;
  }));
}

TEST(Mutex, OwnerTakesItRecursivelyAndMustReleaseEachTime) {
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  // Creation with initial ownership is the first level and this wait the second, so two releases
  // are needed before another thread gets in. The third release below fails.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_EQ(TryFromAnotherThread(m), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(TryFromAnotherThread(m), WAIT_TIMEOUT) << "still held once";
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(TryFromAnotherThread(m), WAIT_OBJECT_0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  CloseHandle(m);
}

TEST(Mutex, ReleaseByAnotherThreadFails) {
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  DWORD error = 0;
  const DWORD released = JoinThread(StartThread([&] {
    const BOOL ok = ReleaseMutex(m);
    // The last error is kept per thread, so it is read here and carried out by reference; the join
    // ensures it is written before the test looks.
    error = GetLastError();
    return static_cast<DWORD>(ok);
  }));
  EXPECT_EQ(released, static_cast<DWORD>(FALSE));
  EXPECT_EQ(error, ERROR_NOT_OWNER);
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST(Mutex, OwnerThreadEndingAbandonsItOnce) {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  // The thread ends while it still owns the mutex.
  JoinThread(StartThread([m] { return WaitForSingleObject(m, 0); }));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED_0);
  EXPECT_EQ(TryFromAnotherThread(m), WAIT_TIMEOUT) << "the abandoned mutex now belongs to us";
  ReleaseMutex(m);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "abandonment is reported once";
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST(Mutex, BlockedWaiterGetsItWhenTheOwnerReleases) {
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  HANDLE waiter = StartThread([m] {
    const DWORD r = WaitForSingleObject(m, INFINITE);
    ReleaseMutex(m);
    return r;
  });
  // Gives the waiter time to block first. The result is the same if it has not, since it then
  // finds the mutex free.
  Sleep(10);
  ReleaseMutex(m);
  EXPECT_EQ(JoinThread(waiter), WAIT_OBJECT_0);
  CloseHandle(m);
}

TEST(Mutex, NamedMutexReopenedIgnoresInitialOwner) {
  HANDLE first = CreateMutexW(nullptr, FALSE, u"ZelTestNamedMutex");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD error = 0;
  // The reopening runs on another thread because this thread could take a mutex it owned again
  // without noticing. Had the other thread become owner, its end would turn the wait below into
  // WAIT_ABANDONED_0.
  JoinThread(StartThread([&] {
    HANDLE again = CreateMutexA(nullptr, TRUE, "ZelTestNamedMutex");
    error = GetLastError();
    CloseHandle(again);
    return DWORD{0};
  }));
  EXPECT_EQ(error, ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0) << "the reopening thread took (and abandoned) it";
  ReleaseMutex(first);
  HANDLE opened = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"ZelTestNamedMutex");
  EXPECT_NE(opened, nullptr);
  CloseHandle(opened);
  CloseHandle(first);
}

TEST(Mutex, NameHeldByAnotherKindFails) {
  // Events and mutexes share one set of names, so a name taken by one kind cannot be created or
  // opened as the other.
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, u"ZelTestKindClash");
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"ZelTestKindClash"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"ZelTestKindClash"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(e);
}

TEST(Semaphore, CountsAndLimits) {
  HANDLE s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(previous, 1);
  // The count went from 1 to its maximum of 2, so a third unit is refused and nothing is added:
  // exactly two waits succeed below.
  EXPECT_FALSE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  // A release must add at least one.
  EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  CloseHandle(s);
  // A negative start, a start above the maximum, and a maximum of zero.
  const struct {
    LONG initial, maximum;
  } bad[] = {{-1, 1}, {2, 1}, {0, 0}};
  for (const auto& b : bad) {
    EXPECT_EQ(CreateSemaphoreW(nullptr, b.initial, b.maximum, nullptr), nullptr) << b.initial << "/" << b.maximum;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

}  // namespace
