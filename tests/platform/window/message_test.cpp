// Messages: registered ids, posting and retrieving with filters, quitting, sending across
// threads, broadcasts, and waiting for input with MsgWaitForMultipleObjects.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>

#include "platform/base/win_error.h"
#include "platform/window/injection.h"
#include "tests/platform/window/window_test_support.h"

namespace {

using zel::kernel::testing::JoinThread;
using zel::kernel::testing::StartThread;
using zel::window::testing::MakeWindow;
using zel::window::testing::Recorder;
using zel::window::testing::WindowThread;

// Exercises the queue of the test's thread and its traffic with other threads: filtered retrieval,
// quitting, sends, broadcasts and waits. Posted messages stay queued until retrieved, while sent
// ones run the window procedure on the thread that owns the window; the Recorders' counts and
// thread ids tell the two apart. The queue belongs to the thread and not to a test, so the fixture
// destroys the windows and then drains it.
class MessageTest : public ::testing::Test {
 protected:
  ~MessageTest() override {
    zel::window::DestroyWindowsOfCurrentThread();
    MSG m;
    // Without this the next test on the thread would read leftovers; PostedQueueIsBounded alone
    // leaves 10000 messages behind.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST(RegisteredMessage, SameNameSameIdCaseInsensitively) {
  const UINT a = RegisterWindowMessageW(u"ZelTestMessage-Alpha");
  // Registered ids lie between 0xC000 and 0xFFFF, clear of the WM_USER and WM_APP numbers used
  // elsewhere here.
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(u"zeltestmessage-ALPHA"), a);
  EXPECT_EQ(RegisterWindowMessageA("ZelTestMessage-Alpha"), a);
  const UINT b = RegisterWindowMessageW(u"ZelTestMessage-Beta");
  EXPECT_GE(b, 0xC000u);
  EXPECT_NE(b, a);
  // Ids are not per thread: another thread asking for the same name in other letter case gets the
  // same one.
  UINT fromThread = 0;
  JoinThread(StartThread([&] {
    fromThread = RegisterWindowMessageW(u"ZELTESTMESSAGE-BETA");
    return DWORD{0};
  }));
  EXPECT_EQ(fromThread, b);
}

TEST(RegisteredMessage, EmptyOrOverlongNamesFail) {
  // 255 characters is the longest name accepted, and 256 is the first one refused.
  const std::u16string longest(255, u'x'), tooLong(256, u'y');
  EXPECT_NE(RegisterWindowMessageW(longest.c_str()), 0u);
  // The casts give the list a single element type; a literal and a bare nullptr would not deduce
  // to one.
  for (LPCWSTR bad : {static_cast<LPCWSTR>(u""), tooLong.c_str(), static_cast<LPCWSTR>(nullptr)}) {
    SetLastError(0);
    EXPECT_EQ(RegisterWindowMessageW(bad), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST_F(MessageTest, PostedMessagesComeOutInOrderThroughTheFilters) {
  Recorder r;
  HWND a = MakeWindow(&r), b = MakeWindow(&r);
  PostMessageW(a, WM_USER + 1, 10, 0);
  PostMessageW(b, WM_USER + 2, 20, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_APP + 3, 30, 0);
  PostMessageW(a, WM_USER + 4, 40, 0);
  MSG m;
  // The window filter passes over the older message for a and leaves it queued.
  ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  // A window of -1 selects only messages that belong to no window, such as the one from
  // PostThreadMessageW.
  ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_APP + 3u);
  EXPECT_EQ(m.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 4, WM_USER + 4, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 40u);
  // Without a filter the oldest remaining message comes first, which is the one posted to a at the
  // start.
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 1u) << "PM_NOREMOVE left it queued";
  EXPECT_EQ(DispatchMessageW(&m), 0);
  EXPECT_EQ(r.Count(WM_USER + 1), 1);
  ASSERT_TRUE(GetMessageW(&m, a, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 4u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // The error result is -1, which counts as true in a plain loop condition, so it is compared by
  // value.
  EXPECT_EQ(GetMessageW(&m, reinterpret_cast<HWND>(0x7FFF0000), 0, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessageTest, QuitEndsGetMessageWithTheExitCode) {
  // A null window makes this a message to the calling thread.
  PostMessageW(nullptr, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE) << "posted messages come before the quit";
  EXPECT_EQ(GetMessageW(&m, nullptr, WM_USER, WM_USER), FALSE) << "WM_QUIT ignores the range";
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "taken once";
}

TEST_F(MessageTest, ThreadWithoutQueueCannotBePosted) {
  // Keeps the thread alive but idle. It calls no message function and so has no queue, and the
  // post fails although its id is valid.
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE t = StartThread(
      [go] {
        WaitForSingleObject(go, INFINITE);
        return DWORD{0};
      },
      0, &id);
  EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  SetEvent(go);
  JoinThread(t);
  CloseHandle(go);
}

TEST_F(MessageTest, PostedQueueIsBounded) {
  // Counts successful posts only. The 20000 in the loop condition ends the test if the queue
  // should turn out to have no limit.
  int posted = 0;
  while (PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0) && posted < 20000) ++posted;
  EXPECT_EQ(posted, 10000);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
}

TEST_F(MessageTest, SendOnTheOwnerThreadCallsTheProcedureDirectly) {
  Recorder r;
  r.handler = [](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_USER) return static_cast<LRESULT>(w * 2);
    return std::nullopt;
  };
  HWND hwnd = MakeWindow(&r);
  // Nothing is pumped here: the procedure runs inside the call and returns 21 * 2.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 21, 0), 42);
  EXPECT_EQ(r.Messages().back().threadId, GetCurrentThreadId());
}

TEST_F(MessageTest, SendAcrossThreadsRunsOnTheOwnerAndReturnsItsAnswer) {
  Recorder r;
  // Set before the window's thread starts, so that thread never runs the handler while it is being
  // assigned.
  r.handler = [](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg != WM_COPYDATA) return std::nullopt;
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
    return static_cast<LRESULT>(cds->dwData + cds->cbData);
  };
  WindowThread owner(&r);
  char payload[5] = "abcd";
  COPYDATASTRUCT cds{100, sizeof payload, payload};
  // The handler adds dwData 100 and cbData 5, four letters and the null, so 105 shows that it
  // could read the struct on the other thread and that its answer came back.
  EXPECT_EQ(SendMessageW(owner.Hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 105);
  EXPECT_EQ(r.Messages().back().threadId, owner.ThreadId());
}

TEST_F(MessageTest, ThreadsSendingToEachOtherDoNotDeadlock) {
  Recorder mine, theirs;
  HWND myWindow = MakeWindow(&mine);
  mine.handler = [](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_USER) return static_cast<LRESULT>(w + 1);
    return std::nullopt;
  };
  // Their window, while handling our send, sends back to our window.
  theirs.handler = [myWindow](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_USER + 1) return SendMessageW(myWindow, WM_USER, w, 0) * 10;
    return std::nullopt;
  };
  WindowThread owner(&theirs);
  // Our 4 goes to their window, which sends 4 back to ours; we answer 5, and they return 5 * 10.
  // This thread is still waiting in its own send when the 4 arrives, so that wait has to run our
  // procedure or both threads would hang.
  EXPECT_EQ(SendMessageW(owner.Hwnd(), WM_USER + 1, 4, 0), 50);
  EXPECT_EQ(mine.Messages().back().threadId, GetCurrentThreadId());
}

TEST_F(MessageTest, SendTimeoutWhenTheOwnerDoesNotPump) {
  Recorder r;
  HWND hwnd = MakeWindow(&r);
  // Starts at 99 so that the 0 checked below shows the timeout cleared it.
  DWORD_PTR result = 99;
  LRESULT answered = TRUE;
  DWORD error = 0;
  // This thread owns the window and sits in JoinThread without looking at its queue, so the 30 ms
  // run out.
  JoinThread(StartThread([&] {
    answered = SendMessageTimeoutW(hwnd, WM_USER, 0, 0, SMTO_NORMAL, 30, &result);
    // The last error is kept per thread, so it has to be read on the sender's.
    error = GetLastError();
    return DWORD{0};
  }));
  EXPECT_EQ(answered, FALSE);
  EXPECT_EQ(error, ERROR_TIMEOUT);
  EXPECT_EQ(result, 0u);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "the late send is handled, not returned";
  EXPECT_EQ(r.Count(WM_USER), 1);
}

TEST_F(MessageTest, BroadcastReachesEachTopLevelWindowOnce) {
  const UINT msg = RegisterWindowMessageW(u"ZelTestBroadcast");
  Recorder mineTop, mineHidden, mineChild, theirTop;
  HWND top = MakeWindow(&mineTop);
  MakeWindow(&mineHidden, HWND_MESSAGE);
  MakeWindow(&mineChild, top);
  WindowThread other(&theirTop);
  // A sent broadcast has been handled on both threads when this returns, so the other thread's
  // count can be read at once.
  EXPECT_TRUE(SendMessageW(HWND_BROADCAST, msg, 1, 2));
  EXPECT_EQ(mineTop.Count(msg), 1);
  EXPECT_EQ(theirTop.Count(msg), 1);
  EXPECT_EQ(mineHidden.Count(msg), 0) << "message-only windows hear no broadcasts";
  EXPECT_EQ(mineChild.Count(msg), 0);
  EXPECT_TRUE(PostMessageW(HWND_BROADCAST, msg, 3, 4));
  // Only our top-level window had a copy waiting; the child and the message-only window got none.
  EXPECT_EQ(zel::window::PumpMessages(), 1);
  other.Stop();  // it handles what was posted to it before the quit
  EXPECT_EQ(mineTop.Count(msg), 2);
  EXPECT_EQ(theirTop.Count(msg), 2);
  EXPECT_EQ(mineHidden.Count(msg), 0);
}

TEST_F(MessageTest, MsgWaitReportsObjectsAndNewInput) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
  // Input is reported as the index just past the handles, here 0 + 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_SENDMESSAGE), WAIT_TIMEOUT) << "not in the mask";
  MSG m;
  PeekMessageW(&m, nullptr, WM_APP, WM_APP, PM_NOREMOVE);  // looks at the queue: the post is no longer new
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
  // This flag also counts messages that were seen but left in the queue, which the plain wait
  // above ignores.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0 + 1);
  SetEvent(e);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0) << "objects come first";
  // Input takes one of the 64 wait slots, so at most 63 handles fit.
  EXPECT_EQ(MsgWaitForMultipleObjects(64, &e, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(e);
}

TEST_F(MessageTest, MsgWaitWakesForAPostFromAnotherThread) {
  const DWORD self = GetCurrentThreadId();
  PostThreadMessageW(self, WM_NULL, 0, 0);  // makes our queue
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
  // The pause lets the main thread reach its wait first. A post that came earlier would still
  // count as new input and end the wait.
  HANDLE poster = StartThread([self] {
    Sleep(10);
    PostThreadMessageW(self, WM_USER + 5, 0, 0);
    return DWORD{0};
  });
  // With no handles the input index is 0, so a message is reported as WAIT_OBJECT_0 itself.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 5u);
  JoinThread(poster);
}

TEST_F(MessageTest, SentMessageWakesAWaitingOwner) {
  Recorder r;
  HWND hwnd = MakeWindow(&r);
  // The reply is 0, so adding 1 gives an exit code that shows the send returned with it.
  HANDLE sender = StartThread([hwnd] { return static_cast<DWORD>(SendMessageW(hwnd, WM_USER, 0, 0) + 1); });
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE), WAIT_OBJECT_0);
  MSG m;
  // Has to come before JoinThread: looking at the queue lets the sent message run here, and the
  // sender's thread ends only after it has the reply.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "sent messages are handled, never returned";
  EXPECT_EQ(JoinThread(sender), 1u);
  EXPECT_EQ(r.Count(WM_USER), 1);
}

}  // namespace
