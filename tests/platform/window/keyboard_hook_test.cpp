// Low-level keyboard hooks and key injection: the procedure runs on the installing thread while
// it pumps, the chain goes on only through CallNextHookEx, a non-zero answer swallows the key,
// and the key state follows what was injected.
#include "platform/window/keyboard_hook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/kernel/thread.h"
#include "platform/window/injection.h"
#include "platform/window/key_state.h"

namespace {

struct Seen {
  DWORD thread;
  WPARAM message;
  DWORD vk;
  DWORD flags;
};
std::vector<Seen> g_newer, g_older;
HHOOK g_newerHook = nullptr;
std::atomic<bool> g_newerSwallows{false};
std::atomic<bool> g_newerPassesOn{true};

LRESULT Older(int nCode, WPARAM wParam, LPARAM lParam) {
  const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  g_older.push_back({GetCurrentThreadId(), wParam, k->vkCode, k->flags});
  return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

LRESULT Newer(int nCode, WPARAM wParam, LPARAM lParam) {
  const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  g_newer.push_back({GetCurrentThreadId(), wParam, k->vkCode, k->flags});
  if (g_newerSwallows) return 1;
  return g_newerPassesOn ? CallNextHookEx(g_newerHook, nCode, wParam, lParam) : 0;
}

class KeyboardHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_newer.clear();
    g_older.clear();
    g_newerSwallows = false;
    g_newerPassesOn = true;
    zel::window::ReleaseAllKeys();
  }
  void TearDown() override {
    zel::window::ReleaseAllKeys();
    zel::window::DestroyWindowsOfCurrentThread();
  }
};

TEST(KeyState, SidedKeysMoveTheirGenericKey) {
  zel::window::ReleaseAllKeys();
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  zel::window::SetKeyDown(VK_LSHIFT, true);
  zel::window::SetKeyDown(VK_RSHIFT, true);
  zel::window::SetKeyDown(VK_LSHIFT, false);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // the right one is still down
  zel::window::SetKeyDown(VK_RSHIFT, false);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  zel::window::SetKeyDown('A', true);
  EXPECT_EQ(static_cast<unsigned short>(GetKeyState('A')), 0x8000u);
  EXPECT_EQ(GetKeyState(0), 0);
  EXPECT_EQ(GetKeyState(256), 0);
  zel::window::ReleaseAllKeys();
}

TEST_F(KeyboardHookTest, OnlyGlobalLowLevelKeyboardHooksAreInstalled) {
  struct Case {
    int kind;
    HOOKPROC proc;
    DWORD thread;
    DWORD error;
  };
  for (const Case& c : {Case{2, &Older, 0, ERROR_INVALID_HOOK_FILTER}, Case{WH_KEYBOARD_LL, &Older, 7, ERROR_GLOBAL_ONLY_HOOK},
                        Case{WH_KEYBOARD_LL, nullptr, 0, 87}}) {
    SetLastError(0xdeadbeef);
    EXPECT_EQ(SetWindowsHookExW(c.kind, c.proc, nullptr, c.thread), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0xdeadbeef);
  EXPECT_FALSE(UnhookWindowsHookEx(reinterpret_cast<HHOOK>(0x1234)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);
}

TEST_F(KeyboardHookTest, HooksRunOnTheInstallingThreadNewestFirst) {
  const HHOOK older = SetWindowsHookExW(WH_KEYBOARD_LL, &Older, nullptr, 0);
  g_newerHook = SetWindowsHookExW(WH_KEYBOARD_LL, &Newer, nullptr, 0);
  ASSERT_NE(older, nullptr);
  ASSERT_NE(g_newerHook, nullptr);
  std::atomic<int> swallowed{-1};
  std::thread keyboard([&] { swallowed = zel::window::InjectKeyboardInput('Q', true, false) ? 1 : 0; });
  while (swallowed.load() < 0) zel::window::PumpMessages(10);
  keyboard.join();
  EXPECT_EQ(swallowed, 0);
  ASSERT_EQ(g_newer.size(), 1u);
  ASSERT_EQ(g_older.size(), 1u);
  EXPECT_EQ(g_newer[0].thread, GetCurrentThreadId());
  EXPECT_EQ(g_newer[0].message, WM_KEYDOWN);
  EXPECT_EQ(g_newer[0].vk, static_cast<DWORD>('Q'));
  EXPECT_LT(GetKeyState('Q'), 0);

  // Not passed on: the older hook does not see it. Swallowed: the injector is told.
  g_newerPassesOn = false;
  EXPECT_FALSE(zel::window::InjectKeyboardInput(VK_MENU, false, true));
  g_newerSwallows = true;
  EXPECT_TRUE(zel::window::InjectKeyboardInput('Q', false, false));
  EXPECT_EQ(g_newer.size(), 3u);
  EXPECT_EQ(g_older.size(), 1u);
  EXPECT_EQ(g_newer[1].message, WM_SYSKEYUP);
  EXPECT_EQ(g_newer[1].flags, LLKHF_UP | LLKHF_ALTDOWN);

  EXPECT_TRUE(UnhookWindowsHookEx(g_newerHook));
  EXPECT_FALSE(zel::window::InjectKeyboardInput('W', true, false));
  EXPECT_EQ(g_newer.size(), 3u);
  EXPECT_EQ(g_older.size(), 2u);
  EXPECT_TRUE(UnhookWindowsHookEx(older));
}

}  // namespace
