// SetWindowPos over the window's stored styles.
#include "platform/window/window_position.h"

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/window/window_state.h"

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int, int, int, int, UINT flags) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  Window* w = FindWindowRecord(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  return TRUE;
}

BOOL IsWindowVisible(HWND hwnd) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  const Window* w = FindWindowRecord(hwnd);
  return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

HWND GetDesktopWindow() {
  // Window handles start above this value (window_state.h).
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000));
}
