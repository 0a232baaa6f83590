// Window classes and windows: registration rules, the creation and destruction messages,
// per-window data, titles and lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/window/injection.h"
#include "tests/platform/window/window_test_support.h"

namespace {

using zel::window::testing::kRecordingClass;
using zel::window::testing::MakeWindow;
using zel::window::testing::Recorder;
using zel::window::testing::RegisterRecordingClass;

// Drives window classes and windows on the test's own thread and checks the messages, handles and
// error codes that result. MakeWindow passes a Recorder as the creation parameter, RecordingProc
// logs what the window receives into it, and the tests compare that log with the expected
// sequence. A Recorder local to a test is destroyed before the fixture, so its windows go while it
// can still log; the fixture then destroys whatever is left on the thread. The recording class
// stays registered from one test to the next.
class WindowTest : public ::testing::Test {
 protected:
  ~WindowTest() override { zel::window::DestroyWindowsOfCurrentThread(); }
};

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

WNDCLASSEXW PlainClass(const WCHAR* name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = name;
  return wc;
}

TEST_F(WindowTest, RegisteringAClassTwiceFailsWithClassAlreadyExists) {
  const WNDCLASSEXW wc = PlainClass(u"ZelTwiceClass");
  const ATOM atom = RegisterClassExW(&wc);
  // Atoms for registered names start at 0xC000, above the integer atoms, and such an atom can
  // stand in for the name through MAKEINTATOM.
  ASSERT_GE(atom, 0xC000);
  // Class names compare without regard to case, so this one collides with the first. The stored
  // spelling remains that of the first registration.
  const WNDCLASSEXW sameNameOtherCase = PlainClass(u"zeltwiceclass");
  EXPECT_EQ(RegisterClassExW(&sameNameOtherCase), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASSEXW info{};
  ASSERT_TRUE(GetClassInfoExW(nullptr, MAKEINTATOM(atom), &info));
  EXPECT_EQ(info.lpfnWndProc, &PlainProc);
  EXPECT_EQ(std::u16string(info.lpszClassName), u"ZelTwiceClass");
  EXPECT_TRUE(UnregisterClassW(u"ZELTWICECLASS", nullptr));
  EXPECT_FALSE(GetClassInfoExW(nullptr, u"ZelTwiceClass", &info));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(WindowTest, ClassRegistrationChecksItsArguments) {
  WNDCLASSEXW wrongSize = PlainClass(u"ZelBadClass");
  wrongSize.cbSize = sizeof(WNDCLASSEXW) - 4;
  WNDCLASSEXW noProc = PlainClass(u"ZelBadClass");
  noProc.lpfnWndProc = nullptr;
  WNDCLASSEXW noName = PlainClass(nullptr);
  // Each variant breaks one field and leaves the others valid, so a refusal can be traced to that
  // field.
  for (const WNDCLASSEXW* wc : {&wrongSize, &noProc, &noName}) {
    EXPECT_EQ(RegisterClassExW(wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // WNDCLASSW has no cbSize, so this path has to work without the size check above.
  const WNDCLASSW plain{0, PlainProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"ZelPlainWClass"};
  EXPECT_NE(RegisterClassW(&plain), 0);
  EXPECT_TRUE(UnregisterClassW(u"ZelPlainWClass", nullptr));
}

TEST_F(WindowTest, ClassWithWindowsCannotBeUnregistered) {
  const WNDCLASSEXW wc = PlainClass(u"ZelBusyClass");
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, u"ZelBusyClass", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(UnregisterClassW(u"ZelBusyClass", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  // The class is in use until its last window is gone, so the window must be destroyed before the
  // second attempt to unregister.
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(u"ZelBusyClass", nullptr));
  EXPECT_EQ(CreateWindowExW(0, u"ZelBusyClass", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
  Recorder r;
  const void* createParams = nullptr;
  // The handler just watches: returning nullopt leaves the answer to DefWindowProcW, which lets
  // creation go on.
  r.handler = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_CREATE) createParams = reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams;
    return std::nullopt;
  };
  HWND hwnd = MakeWindow(&r, nullptr, u"Title");
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(createParams, &r) << "WM_CREATE carries lpCreateParams";
  // Messages returns a copy, so the destruction messages logged later do not change this list.
  auto seen = r.Messages();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].msg, WM_NCCREATE);
  EXPECT_EQ(seen[1].msg, WM_CREATE);
  // The two addresses are compared without being read, because the creation structure need not
  // outlive the messages.
  EXPECT_EQ(reinterpret_cast<CREATESTRUCTW*>(seen[0].lParam), reinterpret_cast<CREATESTRUCTW*>(seen[1].lParam));
  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(r.Ids(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
  // The refusal point decides the clean-up. FALSE from WM_NCCREATE comes before WM_CREATE, so
  // WM_NCDESTROY alone follows; -1 from WM_CREATE comes when the window is further along, so
  // WM_DESTROY is sent first.
  const struct {
    UINT refusedAt;
    LRESULT answer;
    std::vector<UINT> expected;
  } cases[] = {
      {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
      {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
  };
  for (const auto& c : cases) {
    Recorder r;
    r.handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (msg == c.refusedAt) return c.answer;
      return std::nullopt;
    };
    EXPECT_EQ(MakeWindow(&r), nullptr) << c.refusedAt;
    EXPECT_EQ(r.Ids(), c.expected) << c.refusedAt;
    ASSERT_FALSE(r.Messages().empty());
    // MakeWindow returned null, so the log is the one place to get the handle that existed during
    // creation.
    EXPECT_FALSE(IsWindow(r.Messages().front().hwnd));
  }
}

TEST_F(WindowTest, DestroyingAParentDestroysItsChildren) {
  Recorder parentLog, childLog;
  HWND parent = MakeWindow(&parentLog);
  // Giving a parent other than HWND_MESSAGE makes MakeWindow use WS_CHILD, which ties the child's
  // life to the parent's.
  HWND child = MakeWindow(&childLog, parent);
  ASSERT_NE(child, nullptr);
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(childLog.Count(WM_DESTROY), 1);
  EXPECT_EQ(childLog.Count(WM_NCDESTROY), 1);
}

TEST_F(WindowTest, UserDataAndExtraBytesRoundTrip) {
  Recorder r;
  HWND hwnd = MakeWindow(&r);
  // RecordingProc stored the creation parameter, here &r, during WM_NCCREATE.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&r));
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0x1234), reinterpret_cast<LONG_PTR>(&r));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0x1234);
  // RecordingProc treats this value as a Recorder pointer, so the real one must be back before
  // another message arrives, at the latest before DestroyWindow.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&r));
  // The value needs all 64 bits, so storage cut to 32 bits would show. The class reserves two
  // slots: offset 8 holds this value, offset 0 must stay zero, and offset 16 is the first one out
  // of range.
  const LONG_PTR big = static_cast<LONG_PTR>(0x7EDCBA9876543210);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, sizeof(LONG_PTR), big), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, sizeof(LONG_PTR)), big);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 0), 0);
  // Zero is also a valid stored value, so the last error is cleared first and then tells a failure
  // from a stored zero.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 2 * sizeof(LONG_PTR)), 0) << "past cbWndExtra";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, -100), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  DestroyWindow(hwnd);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

LRESULT g_lastSubclassed = 0;
// A window procedure is a plain function pointer and cannot capture anything, so the replaced
// procedure is kept here for SubclassProc to call.
WNDPROC g_original = nullptr;
// Answers one message itself and forwards the rest, so the Recorder behind it still logs
// everything but WM_USER + 7.
LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 7) return g_lastSubclassed = 77;
  return CallWindowProcW(g_original, h, m, w, l);
}

TEST_F(WindowTest, ReplacedProcedureGetsTheMessages) {
  Recorder r;
  HWND hwnd = MakeWindow(&r);
  // SetWindowLongPtrW returns the previous procedure, which must be stored before a forwarded
  // message needs it.
  g_original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  EXPECT_EQ(g_original, &zel::window::testing::RecordingProc);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 7, 0, 0), 77);
  SendMessageW(hwnd, WM_USER + 8, 0, 0);
  EXPECT_EQ(r.Count(WM_USER + 7), 0);
  EXPECT_EQ(r.Count(WM_USER + 8), 1);
  DestroyWindow(hwnd);
}

TEST_F(WindowTest, TitleIsSetAtCreationAndBySetWindowText) {
  Recorder r;
  HWND hwnd = MakeWindow(&r, nullptr, u"First title");
  // Six units hold five characters and the terminator, so the 11 characters of "First title" are
  // cut to "First" and the call returns 5.
  WCHAR buffer[6];
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 11);
  EXPECT_EQ(GetWindowTextW(hwnd, buffer, 6), 5);
  EXPECT_EQ(std::u16string(buffer), u"First");
  ASSERT_TRUE(SetWindowTextW(hwnd, u"Second"));
  // SetWindowTextW goes through the window procedure as WM_SETTEXT. The count of 1 also shows that
  // the creation title did not send one.
  EXPECT_EQ(r.Count(WM_SETTEXT), 1);
  WCHAR full[32];
  EXPECT_EQ(SendMessageW(hwnd, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(full)), 6);
  EXPECT_EQ(std::u16string(full), u"Second");
  DestroyWindow(hwnd);
}

TEST_F(WindowTest, FindWindowMatchesClassAndTitleOfTopLevelWindows) {
  Recorder r;
  const WNDCLASSEXW other = PlainClass(u"ZelFindOtherClass");
  RegisterClassExW(&other);
  HWND alpha = MakeWindow(&r, nullptr, u"Alpha");
  HWND beta = MakeWindow(&r, nullptr, u"Beta");
  // A message-only window is outside the top-level list, so FindWindowW misses it and
  // FindWindowExW needs HWND_MESSAGE as the parent.
  HWND hidden = MakeWindow(&r, HWND_MESSAGE, u"Hidden");
  HWND child = MakeWindow(&r, alpha, u"Child");
  HWND otherAlpha = CreateWindowExW(0, u"ZelFindOtherClass", u"Alpha", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // A null class or title matches anything, and both compare without regard to case. Two windows
  // are titled "Alpha", so creation order matters to the third case.
  const struct {
    const WCHAR* cls;
    const WCHAR* title;
    HWND expected;
  } cases[] = {
      {kRecordingClass, u"alpha", alpha},
      {u"ZELRECORDINGWINDOW", u"Beta", beta},
      {nullptr, u"Alpha", otherAlpha},  // newest first
      {u"ZelFindOtherClass", nullptr, otherAlpha},
      {kRecordingClass, u"Hidden", nullptr},
      {kRecordingClass, u"Child", nullptr},
      {u"ZelNoSuchClass", nullptr, nullptr},
  };
  // The label takes five units of the title; "Beta", the shortest, has exactly that many with its
  // terminator.
  for (const auto& c : cases)
    EXPECT_EQ(FindWindowW(c.cls, c.title), c.expected) << (c.title ? std::string(c.title, c.title + 5) : "-");
  EXPECT_EQ(FindWindowA("ZelRecordingWindow", "Beta"), beta);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kRecordingClass, u"Hidden"), hidden);
  EXPECT_EQ(FindWindowExW(alpha, nullptr, nullptr, u"Child"), child);
  EXPECT_EQ(FindWindowExW(nullptr, otherAlpha, nullptr, u"Alpha"), alpha) << "continues after childAfter";
  // This window has no Recorder to destroy it, and its class cannot be unregistered while it
  // exists.
  DestroyWindow(otherAlpha);
  UnregisterClassW(u"ZelFindOtherClass", nullptr);
}

TEST_F(WindowTest, EnumWindowsVisitsTopLevelWindowsNewestFirstAndStopsOnFalse) {
  Recorder r;
  HWND first = MakeWindow(&r, nullptr, u"First");
  HWND hidden = MakeWindow(&r, HWND_MESSAGE, u"Hidden");
  MakeWindow(&r, first, u"Child");
  HWND second = MakeWindow(&r, nullptr, u"Second");
  std::vector<HWND> seen;
  auto collect = [](HWND hwnd, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
    return TRUE;
  };
  EXPECT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&seen)));
  const auto at = [&](HWND h) { return std::find(seen.begin(), seen.end(), h); };
  ASSERT_NE(at(first), seen.end());
  ASSERT_NE(at(second), seen.end());
  EXPECT_LT(at(second), at(first)) << "newest first";
  EXPECT_EQ(seen.size(), 2u) << "no message-only window, no child";
  EXPECT_EQ(at(hidden), seen.end());

  seen.clear();
  auto stopAtFirst = [](HWND hwnd, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
    return FALSE;
  };
  EXPECT_FALSE(EnumWindows(stopAtFirst, reinterpret_cast<LPARAM>(&seen)));
  EXPECT_EQ(seen, std::vector<HWND>{second});
}

TEST_F(WindowTest, GetClassNameCopiesTheNameWithinTheBuffer) {
  Recorder r;
  HWND hwnd = MakeWindow(&r, nullptr, u"Named");
  WCHAR full[64];
  const int length = GetClassNameW(hwnd, full, 64);
  EXPECT_EQ(std::u16string(full), std::u16string(kRecordingClass));
  EXPECT_EQ(length, static_cast<int>(std::u16string(kRecordingClass).size()));
  WCHAR shortBuffer[5];
  EXPECT_EQ(GetClassNameW(hwnd, shortBuffer, 5), 4);
  EXPECT_EQ(std::u16string(shortBuffer), std::u16string(kRecordingClass).substr(0, 4));
  DestroyWindow(hwnd);
  SetLastError(0);
  EXPECT_EQ(GetClassNameW(hwnd, full, 64), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, OnlyTheOwnerThreadDestroysAWindow) {
  Recorder r;
  HWND hwnd = MakeWindow(&r);
  DWORD error = 0;
  const DWORD destroyed = zel::kernel::testing::JoinThread(zel::kernel::testing::StartThread([&] {
    const BOOL ok = DestroyWindow(hwnd);
    // The last error belongs to the calling thread, so it is read inside the lambda and handed out
    // through a variable that is checked after the join.
    error = GetLastError();
    return static_cast<DWORD>(ok);
  }));
  EXPECT_EQ(destroyed, static_cast<DWORD>(FALSE));
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(IsWindow(hwnd));
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
}

// Returning TRUE keeps the enumeration going; the list travels through the LPARAM.
BOOL CollectWindow(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

TEST_F(WindowTest, ThreadWindowListAndCleanUp) {
  Recorder r;
  HWND a = MakeWindow(&r);
  HWND b = MakeWindow(&r, HWND_MESSAGE);
  std::vector<HWND> listed;
  EXPECT_TRUE(EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&listed)));
  // The list is in creation order and includes the message-only window.
  EXPECT_EQ(listed, (std::vector<HWND>{a, b}));
  // The Recorder is still alive here, so both windows can log their WM_DESTROY.
  zel::window::DestroyWindowsOfCurrentThread();
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(r.Count(WM_DESTROY), 2);
}

TEST_F(WindowTest, ThreadEndDropsItsWindows) {
  Recorder r;
  HWND left = nullptr;
  zel::kernel::testing::JoinThread(zel::kernel::testing::StartThread([&] {
    // The thread ends without destroying this window, so its removal has to come from the end of
    // the thread itself.
    left = MakeWindow(&r);
    return DWORD{0};
  }));
  EXPECT_FALSE(IsWindow(left));
  EXPECT_FALSE(PostMessageW(left, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, ForegroundWindowTakesTheFocus) {
  Recorder r;
  HWND a = MakeWindow(&r);
  HWND b = MakeWindow(&r);
  EXPECT_TRUE(SetForegroundWindow(a));
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_EQ(GetFocus(), a);
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  DestroyWindow(a);
  // Destroying the foreground window leaves none; b is not promoted, although it holds the focus.
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_FALSE(SetForegroundWindow(a));
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace
