// WaitForSingleObject / WaitForMultipleObjects: results for each mix of object states, what a
// satisfied wait consumes, and blocking waits woken from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "platform/base/win_error.h"
#include "tests/platform/kernel/kernel_test_support.h"

namespace {

using zel::kernel::testing::JoinThread;
using zel::kernel::testing::StartThread;

// Checks what waits return and what they take from the objects they wait on. The table-driven part
// turns a list of these kinds into real handles through Objects, waits once from the test thread,
// then has a fresh thread probe which objects are still available. The separate tests after it
// cover bad arguments, elapsed time and waits that another thread wakes. Handles keep the order of
// the kinds throughout, so an index in a wait result points at the kind in the same position.
enum class Obj { ManualSet, ManualClear, AutoSet, AutoClear, MutexFree, MutexHeldElsewhere, MutexAbandoned, SemOne, SemZero };

// Builds the objects of one case; a helper thread holds the "elsewhere" mutexes until the end.
class Objects {
 public:
  // The release event must exist before the first Make call, because HeldByThread copies its
  // handle into the holder thread.
  explicit Objects(const std::vector<Obj>& kinds) {
    m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (Obj k : kinds) m_handles.push_back(Make(k));
  }
  // The event has to be set before the joins, or a holder would block forever. The mutexes are
  // closed only after the holders have released them.
  ~Objects() {
    SetEvent(m_release);
    for (HANDLE h : m_holders) JoinThread(h);
    for (HANDLE h : m_handles) CloseHandle(h);
    CloseHandle(m_release);
  }
  const std::vector<HANDLE>& Handles() const { return m_handles; }

 private:
  // Mutexes start unowned and semaphores have a maximum of 5, so SemOne can satisfy exactly one
  // wait before it reads as unavailable.
  HANDLE Make(Obj k) {
    switch (k) {
      case Obj::ManualSet: return CreateEventW(nullptr, TRUE, TRUE, nullptr);
      case Obj::ManualClear: return CreateEventW(nullptr, TRUE, FALSE, nullptr);
      case Obj::AutoSet: return CreateEventW(nullptr, FALSE, TRUE, nullptr);
      case Obj::AutoClear: return CreateEventW(nullptr, FALSE, FALSE, nullptr);
      case Obj::MutexFree: return CreateMutexW(nullptr, FALSE, nullptr);
      case Obj::MutexHeldElsewhere: return HeldByThread(true);
      case Obj::MutexAbandoned: return HeldByThread(false);
      case Obj::SemOne: return CreateSemaphoreW(nullptr, 1, 5, nullptr);
      case Obj::SemZero: return CreateSemaphoreW(nullptr, 0, 5, nullptr);
    }
    return nullptr;
  }
  // A mutex taken by another thread, which keeps it until the end or exits owning it.
  HANDLE HeldByThread(bool keep) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Copying the member into a local lets the lambda capture the handle itself instead of the
    // object.
    HANDLE release = m_release;
    HANDLE holder = StartThread([=] {
      WaitForSingleObject(mutex, INFINITE);
      SetEvent(taken);
      if (keep) {
        WaitForSingleObject(release, INFINITE);
        ReleaseMutex(mutex);
      }
      return DWORD{0};
    });
    // Holds the caller back until the mutex is really owned; otherwise the case could find it
    // free.
    WaitForSingleObject(taken, INFINITE);
    CloseHandle(taken);
    if (keep) {
      m_holders.push_back(holder);
    } else {
      // The thread ends without releasing, and joining it here makes sure the mutex is already
      // abandoned when the handle is returned.
      JoinThread(holder);
    }
    return mutex;
  }
  HANDLE m_release;
  std::vector<HANDLE> m_handles;
  std::vector<HANDLE> m_holders;
};

// Whether each object would satisfy a wait from a fresh thread (the check consumes nothing
// that the case looks at afterwards).
std::vector<bool> SignalledFromAnotherThread(const std::vector<HANDLE>& handles) {
  std::vector<bool> states(handles.size());
  // A mutex can be taken again by the thread that owns it, so probing from the test thread would
  // report a mutex it had just acquired as available.
  JoinThread(StartThread([&] {
    for (size_t i = 0; i < handles.size(); ++i) {
      // This is a real wait that resets an auto-reset event or takes a semaphore count, so it must
      // come after the wait under test. An abandoned mutex counts as available because the wait
      // still grants ownership.
      const DWORD r = WaitForSingleObject(handles[i], 0);
      states[i] = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
    }
    return DWORD{0};
  }));
  return states;
}

// The expected value carries the index, as WAIT_OBJECT_0 + i or WAIT_ABANDONED_0 + i.
// signalledAfter needs one entry per object in the same order, since the two vectors are compared
// whole.
struct WaitCase {
  const char* name;
  std::vector<Obj> objects;
  bool waitAll;
  DWORD expected;
  std::vector<bool> signalledAfter;  // as another thread then sees them
};

class WaitResults : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitResults, AnswerAndConsumption) {
  const WaitCase& c = GetParam();
  Objects objects(c.objects);
  const auto& h = objects.Handles();
  // With a zero timeout, an unsatisfied case answers WAIT_TIMEOUT instead of hanging.
  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(h.size()), h.data(), c.waitAll, 0), c.expected);
  EXPECT_EQ(SignalledFromAnotherThread(h), c.signalledAfter);
}

// In AnyTakesLowestSignalledOnly, index 0 is clear while 1 and 2 are set: the wait returns
// WAIT_OBJECT_0 + 1 and resets only index 1, which leaves {false, false, true}. A mutex the wait
// acquired reads false afterwards because the test thread now owns it. A wait-all that times out
// must leave every object as it was.
const WaitCase kWaitCases[] = {
    {"AnyNothingSignalled", {Obj::ManualClear, Obj::AutoClear, Obj::SemZero}, false, WAIT_TIMEOUT, {false, false, false}},
    {"AnyTakesLowestSignalledOnly", {Obj::AutoClear, Obj::AutoSet, Obj::AutoSet}, false, WAIT_OBJECT_0 + 1,
     {false, false, true}},
    {"AnyManualEventStaysSet", {Obj::ManualSet}, false, WAIT_OBJECT_0, {true}},
    {"AnySemaphoreTakesOneCount", {Obj::SemZero, Obj::SemOne}, false, WAIT_OBJECT_0 + 1, {false, false}},
    {"AnyFreeMutexBecomesOurs", {Obj::MutexFree}, false, WAIT_OBJECT_0, {false}},
    {"AnyMutexHeldElsewhereTimesOut", {Obj::MutexHeldElsewhere}, false, WAIT_TIMEOUT, {false}},
    {"AnyAbandonedMutex", {Obj::AutoClear, Obj::MutexAbandoned}, false, WAIT_ABANDONED_0 + 1, {false, false}},
    {"AllSignalledTakesAll", {Obj::AutoSet, Obj::SemOne, Obj::MutexFree, Obj::ManualSet}, true, WAIT_OBJECT_0,
     {false, false, false, true}},
    {"AllWithOneMissingTakesNothing", {Obj::AutoSet, Obj::SemOne, Obj::AutoClear}, true, WAIT_TIMEOUT,
     {true, true, false}},
    {"AllBlockedByMutexHeldElsewhere", {Obj::AutoSet, Obj::MutexHeldElsewhere}, true, WAIT_TIMEOUT, {true, false}},
    {"AllWithAbandonedMutex", {Obj::ManualSet, Obj::MutexAbandoned}, true, WAIT_ABANDONED_0 + 1, {true, false}},
};

// The case name becomes part of the test name, so it must be unique and use only characters that
// gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Table, WaitResults, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Wait, BadArgumentsFail) {
  HANDLE e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // One more than the 64 handles a single wait accepts, so the same array serves both sides of the
  // limit.
  HANDLE many[65];
  for (HANDLE& h : many) h = e;
  const struct {
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  } cases[] = {
      {0, many, FALSE, ERROR_INVALID_PARAMETER},
      {65, many, FALSE, ERROR_INVALID_PARAMETER},
      {2, many, TRUE, ERROR_INVALID_PARAMETER},  // the same object twice in a wait-all
      {1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED) << c.count;
    EXPECT_EQ(GetLastError(), c.error) << c.count;
  }
  // All 64 entries are the same event, which a wait-any accepts although a wait-all does not; the
  // lowest index, 0, answers.
  EXPECT_EQ(WaitForMultipleObjects(64, many, FALSE, 0), WAIT_OBJECT_0) << "64 is allowed";
  // The signalled event at index 0 could satisfy the wait alone, yet one bad handle makes the
  // whole call fail.
  HANDLE mixed[] = {e, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7FFFFFF0))};
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(e);
}

TEST(Wait, RealTimeOutElapses) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Taken before the wait on a clock that never goes backwards. Only the lower bound is checked,
  // since a busy machine may wake late.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  CloseHandle(e);
}

TEST(Wait, SignalFromAnotherThreadWakesBlockedWait) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE setter = StartThread([e] {
    // Gives the test thread time to block first. If it is slower, the event stays set until its
    // wait takes it, so the test passes either way.
    Sleep(10);
    SetEvent(e);
    return DWORD{0};
  });
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  JoinThread(setter);
  CloseHandle(e);
}

TEST(Wait, AutoResetEventReleasesOneWaiterPerSet) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Counts wake-ups: each waiter adds one, so a second waiter woken by the same SetEvent would
  // leave a count for the 30 ms wait to find.
  HANDLE woke = CreateSemaphoreW(nullptr, 0, 2, nullptr);
  HANDLE waiters[2];
  for (HANDLE& w : waiters) {
    w = StartThread([=] {
      WaitForSingleObject(e, INFINITE);
      ReleaseSemaphore(woke, 1, nullptr);
      return DWORD{0};
    });
  }
  SetEvent(e);
  EXPECT_EQ(WaitForSingleObject(woke, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(woke, 30), WAIT_TIMEOUT) << "a second waiter woke on one SetEvent";
  // Set only once the first waiter is known to have woken. An event keeps no count, so two sets in
  // a row could merge into one and leave the second waiter blocked.
  SetEvent(e);
  EXPECT_EQ(WaitForSingleObject(woke, INFINITE), WAIT_OBJECT_0);
  // Both threads must have ended before the handles they use are closed.
  EXPECT_EQ(WaitForMultipleObjects(2, waiters, TRUE, INFINITE), WAIT_OBJECT_0);
  for (HANDLE w : waiters) CloseHandle(w);
  CloseHandle(woke);
  CloseHandle(e);
}

TEST(Wait, WaitAllTakesNothingUntilEverythingIsAvailable) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);  // ours, so the wait-all must hold off
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE both[] = {mutex, e};
  HANDLE waiter = StartThread([&] {
    const DWORD r = WaitForMultipleObjects(2, both, TRUE, INFINITE);
    // The wait-all made this thread the owner, so it releases the mutex rather than ending with it
    // abandoned.
    ReleaseMutex(mutex);
    return r;
  });
  SetEvent(e);
  Sleep(20);  // time for the waiter to see the event and not take it alone
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0) << "the wait-all took the event without the mutex";
  // The check above reset the event, so without this second set the waiter would never finish.
  SetEvent(e);
  ReleaseMutex(mutex);
  EXPECT_EQ(JoinThread(waiter), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << "the wait-all consumed the event";
  CloseHandle(e);
  CloseHandle(mutex);
}

}  // namespace
