// Low-level keyboard hooks, and the keys the simulated machine's keyboard injects. A hook runs
// on the thread that installed it, while that thread pumps its messages; the newest hook runs
// first and the next one only when it passes the event on with CallNextHookEx.
#pragma once

#include "platform/base/win_types.h"

inline constexpr int WH_KEYBOARD_LL = 13;
inline constexpr int HC_ACTION = 0;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr DWORD LLKHF_UP = 0x80;
inline constexpr DWORD LLKHF_ALTDOWN = 0x20;
inline constexpr DWORD ERROR_INVALID_HOOK_FILTER = 1426;
inline constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
inline constexpr DWORD ERROR_GLOBAL_ONLY_HOOK = 1429;

struct KBDLLHOOKSTRUCT {
  DWORD vkCode;
  DWORD scanCode;
  DWORD flags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};

struct HHOOK__;
using HHOOK = HHOOK__*;
// nCode, the key message (wParam) and the KBDLLHOOKSTRUCT's address (lParam); non-zero swallows.
using HOOKPROC = LRESULT (*)(int nCode, WPARAM wParam, LPARAM lParam);

// Only WH_KEYBOARD_LL for every thread (threadId 0): ERROR_INVALID_HOOK_FILTER for another kind,
// ERROR_GLOBAL_ONLY_HOOK for one thread, ERROR_INVALID_PARAMETER without a procedure.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
// From any thread; ERROR_INVALID_HOOK_HANDLE for a hook that is not installed.
BOOL UnhookWindowsHookEx(HHOOK hook);
// Inside a hook procedure: lets the next hook see the event; 0.
LRESULT CallNextHookEx(HHOOK hook, int nCode, WPARAM wParam, LPARAM lParam);

namespace zel::window {

// A key of the keyboard goes down or up (system: with Alt, as WM_SYSKEYDOWN/UP): the key state
// changes, then the hooks run, each on its own thread (the caller waits while it pumps). True
// when a hook swallowed the event.
bool InjectKeyboardInput(BYTE virtKey, bool down, bool system);

}  // namespace zel::window
