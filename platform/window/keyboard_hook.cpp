// Low-level keyboard hooks: each hook has a message-only window on its installing thread, and
// an injected key is sent to those windows in turn, so the procedure runs on that thread.
#include "platform/window/keyboard_hook.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/window/key_state.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

struct HHOOK__ {
  HOOKPROC proc;
  HWND window;
  DWORD thread;
};

namespace {

constexpr char16_t kHookWindowClass[] = u"ZelLowLevelKeyboardHook";

// One event on its way through the chain.
struct HookCall {
  HHOOK hook;
  WPARAM message;
  KBDLLHOOKSTRUCT* data;
  bool passedOn = false;
};
thread_local HookCall* t_currentCall = nullptr;

struct Hooks {
  std::mutex lock;
  std::vector<std::shared_ptr<HHOOK__>> installed;  // newest first
};
Hooks& TheHooks() {
  static Hooks* const hooks = new Hooks;  // outlives static destructors of hook owners
  return *hooks;
}

UINT CallMessage() {
  static const UINT message = RegisterWindowMessageW(u"ZelLowLevelKeyboardHookCall");
  return message;
}

LRESULT HookWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != CallMessage()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  auto* call = reinterpret_cast<HookCall*>(lParam);
  HookCall* const outer = t_currentCall;
  t_currentCall = call;
  const LRESULT result = call->hook->proc(HC_ACTION, call->message, reinterpret_cast<LPARAM>(call->data));
  t_currentCall = outer;
  return result;
}

bool RegisterHookWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HookWindowProc;
    wc.lpszClassName = kHookWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

}  // namespace

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (idHook != WH_KEYBOARD_LL) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (threadId != 0) {
    SetLastError(ERROR_GLOBAL_ONLY_HOOK);
    return nullptr;
  }
  if (proc == nullptr || !RegisterHookWindowClass()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HWND window = CreateWindowExW(0, kHookWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (window == nullptr) return nullptr;
  auto hook = std::make_shared<HHOOK__>(HHOOK__{proc, window, GetCurrentThreadId()});
  auto& hooks = TheHooks();
  std::lock_guard<std::mutex> hold(hooks.lock);
  hooks.installed.insert(hooks.installed.begin(), hook);
  return hook.get();
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  std::shared_ptr<HHOOK__> removed;
  {
    auto& hooks = TheHooks();
    std::lock_guard<std::mutex> hold(hooks.lock);
    const auto it = std::find_if(hooks.installed.begin(), hooks.installed.end(),
                                 [&](const auto& h) { return h.get() == hook; });
    if (it == hooks.installed.end()) {
      SetLastError(ERROR_INVALID_HOOK_HANDLE);
      return FALSE;
    }
    removed = *it;
    hooks.installed.erase(it);
  }
  // Its window goes with it, on its own thread.
  if (removed->thread == GetCurrentThreadId())
    DestroyWindow(removed->window);
  else
    PostMessageW(removed->window, WM_CLOSE, 0, 0);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) {
  if (t_currentCall != nullptr) t_currentCall->passedOn = true;
  return 0;
}

namespace zel::window {

bool InjectKeyboardInput(BYTE virtKey, bool down, bool system) {
  SetKeyDown(virtKey, down);
  std::vector<std::shared_ptr<HHOOK__>> chain;
  {
    auto& hooks = TheHooks();
    std::lock_guard<std::mutex> hold(hooks.lock);
    chain = hooks.installed;
  }
  KBDLLHOOKSTRUCT data{virtKey, 0, (down ? 0u : LLKHF_UP) | (system ? LLKHF_ALTDOWN : 0u),
                       static_cast<DWORD>(GetTickCount64()), 0};
  const WPARAM message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  for (const auto& hook : chain) {
    HookCall call{hook.get(), message, &data};
    if (SendMessageW(hook->window, CallMessage(), 0, reinterpret_cast<LPARAM>(&call)) != 0) return true;
    if (!call.passedOn) return false;
  }
  return false;
}

}  // namespace zel::window
