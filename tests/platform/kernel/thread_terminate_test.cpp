// TerminateThread: the handle is signalled at once with the code given, the thread itself runs
// on abandoned, and its own end later changes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/win_error.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait_codes.h"

namespace {

std::atomic<bool> g_release{false};
std::atomic<bool> g_finished{false};

DWORD Blocked(LPVOID) {
  while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  g_finished = true;
  return 7;
}

TEST(TerminateThreadTest, SignalsTheHandleWithTheCodeAndAbandonsTheThread) {
  g_release = false;
  g_finished = false;
  HANDLE thread = CreateThread(nullptr, 0, &Blocked, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  ASSERT_TRUE(TerminateThread(thread, 42));
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  g_release = true;
  while (!g_finished.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);  // the routine's own 7 does not replace it
  EXPECT_TRUE(TerminateThread(thread, 1));  // an ended thread: nothing changes
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(thread);
}

TEST(TerminateThreadTest, RefusesWhatIsNotAThread) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetLastError(0);
  EXPECT_FALSE(TerminateThread(event, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(event);
}

}  // namespace
