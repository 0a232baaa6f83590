// Events: reset modes, named sharing, and the handle checks of the event calls.
#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/kernel/sync.h"

namespace {

// Reads the state of events through waits with a zero time-out, which answer at once instead of
// blocking. Such a wait also consumes the signal of an auto-reset event but leaves a manual-reset
// one set, so the order of the waits matters. The named tests close every handle they open,
// because a name lives on until its last handle is closed.
TEST(Event, ManualResetStaysSignalledUntilReset) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(e));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(e));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(e));
}

TEST(Event, AutoResetReleasesOneWait) {
  HANDLE e = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Event, NamedEventIsSharedAndReportsAlreadyExists) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"ZelTestSharedEvent");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Asks for auto-reset and signalled, unlike the first call, and through the narrow-character
  // function; the name alone decides that it is the same event.
  HANDLE second = CreateEventA(nullptr, FALSE, TRUE, "ZelTestSharedEvent");
  // A successful create also sets the last error, so it has to be read before another call changes
  // it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT) << "flags of the reopening are ignored";
  SetEvent(first);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Local\\ZelTestSharedEvent");
  EXPECT_NE(opened, nullptr);
  CloseHandle(first);
  CloseHandle(second);
  CloseHandle(opened);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"ZelTestSharedEvent"), nullptr) << "gone with its last handle";
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Event, NamesAreCaseSensitive) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"ZelCaseEvent");
  HANDLE b = CreateEventW(nullptr, TRUE, FALSE, u"zelcaseevent");
  // Success rather than ERROR_ALREADY_EXISTS means that a second event was made.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Event, CallsOnClosedHandleFailWithInvalidHandle) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The test opens no handle after this, so the old value is not reused for an object of its own.
  CloseHandle(e);
  EXPECT_FALSE(SetEvent(e));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ResetEvent(e));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
