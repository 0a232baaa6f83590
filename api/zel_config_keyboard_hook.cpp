// ZELConfig's low-level keyboard hook: while the current instance's HID role is connected and
// active, Windows and Alt combinations and Ctrl+Shift+1 go to the host instead of this machine.
#include <mutex>

#include "api/instance_list.h"
#include "api/zel_config_state.h"
#include "core/trace.h"
#include "platform/base/last_error.h"
#include "platform/window/key_state.h"
#include "platform/window/keyboard_hook.h"

namespace orvapiM {
namespace {

constexpr DWORD kKeyOne = '1';

std::mutex g_hookLock;
HHOOK g_hKeyboardHook = nullptr;

// What the hook has seen of the modifiers; the hook runs on one thread only.
struct HookTracking {
  bool ctrl = false;
  bool shift = false;
  bool windows = false;
  bool alt = false;
  bool combinationSent = false;  // a key went with the held Windows or Alt key
};
thread_local HookTracking t_keys;

bool IsWindowsKey(DWORD vk) { return vk == VK_LWIN || vk == VK_RWIN; }
bool IsAltKey(DWORD vk) { return vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU; }
bool IsCtrlKey(DWORD vk) { return vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL; }
bool IsShiftKey(DWORD vk) { return vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT; }

// True when the event was sent to the host (and so is kept from this machine).
bool Forward(ZELConfig& config, DWORD vk, bool down) {
  HookTracking& k = t_keys;
  const BYTE key = static_cast<BYTE>(vk);
  if (IsCtrlKey(vk)) k.ctrl = down;
  if (IsShiftKey(vk)) k.shift = down;
  if (down && vk == kKeyOne && k.ctrl && k.shift) {
    ZelTrace("Windows key combination Ctrl-Shift-1 down");
    config.OnCtrlShiftOneCallback();
    config.SendAltKey(false, 0, false);
    k = HookTracking{};
    return true;
  }
  if (IsWindowsKey(vk)) {
    if (down) {
      k.windows = true;
      k.combinationSent = false;
      config.SendWindowsKey(true, 0, false);
    } else {
      if (!k.combinationSent) config.SendWindowsKey(false, 0, false);
      k.windows = false;
    }
    return true;
  }
  if (IsAltKey(vk)) {
    if (down) {
      k.alt = true;
      k.combinationSent = false;
      config.SendAltKey(true, 0, false);
    } else {
      if (!k.combinationSent) config.SendAltKey(false, 0, false);
      k.alt = false;
    }
    return true;
  }
  if (k.windows) {
    // Down: the key with Windows held; up: everything released.
    config.SendWindowsKey(down, key, down);
    k.combinationSent = true;
    return true;
  }
  if (k.alt) {
    config.SendAltKey(down, key, down);
    k.combinationSent = true;
    return true;
  }
  return false;
}

}  // namespace

bool ZELConfig::InstallKeyboardHook() {
  std::lock_guard<std::mutex> hold(g_hookLock);
  if (g_hKeyboardHook != nullptr) return true;  // the one installed stays, and stays removable
  g_hKeyboardHook = SetWindowsHookExW(
      WH_KEYBOARD_LL, [](int nCode, WPARAM wParam, LPARAM lParam) -> LRESULT {
        return KeyboardProc(nCode, wParam, lParam);
      },
      nullptr, 0);
  if (g_hKeyboardHook == nullptr) ZelTrace("SetWindowsHookEx failed error %d", GetLastError());
  return true;
}

void ZELConfig::UninstallKeyboardHook() {
  std::lock_guard<std::mutex> hold(g_hookLock);
  if (g_hKeyboardHook == nullptr) return;
  UnhookWindowsHookEx(g_hKeyboardHook);
  g_hKeyboardHook = nullptr;
  t_keys = HookTracking{};
}

std::intptr_t ZELConfig::KeyboardProc(int nCode, std::uintptr_t wParam, std::intptr_t lParam) {
  HHOOK hook = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_hookLock);
    hook = g_hKeyboardHook;
  }
  if (nCode < 0 || lParam == 0) return CallNextHookEx(hook, nCode, wParam, lParam);
  InstancePin pin = ConfigList().Pin(m_dwCurrentInstance.load());
  if (pin) {
    ZELConfigState& s = *pin->m_state;
    if (s.m_bHidConnected.load() && s.m_bHidActive.load()) {
      const auto* data = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
      const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
      if (Forward(*pin, data->vkCode, down)) return 1;
    }
  }
  return CallNextHookEx(hook, nCode, wParam, lParam);
}

}  // namespace orvapiM
