// Creating and destroying windows with the messages that go with it, and the default
// procedure.
#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/thread_identity.h"
#include "platform/text/utf.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_class_lookup.h"
#include "platform/window/window_state.h"

namespace zel::window {

namespace {
// Removes what is left of a window once its last message has been handled.
void ForgetWindow(HWND hwnd) {
  std::lock_guard<std::mutex> g(StateLock());
  auto& s = TheState();
  const Window* w = FindWindowRecord(hwnd);
  if (!w) return;
  // The owner's thread id comes from the record, so the queue is cleaned first and the record
  // erased last. Messages and timers left behind would name a window that no longer exists.
  if (MessageQueue* q = FindQueue(w->threadId)) {
    std::erase_if(q->posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(q->timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    // The removals may have taken the last message or due timer, so the signal's view of what is
    // present is worked out again.
    q->signal->SetPresent(q->PresentKinds());
  }
  std::erase_if(s.devices, [hwnd](const auto& d) { return d.second.hwnd == hwnd; });
  std::erase_if(s.focus, [hwnd](const auto& f) { return f.second == hwnd; });
  if (s.foreground == hwnd) s.foreground = nullptr;
  s.windows.erase(hwnd);
}

void SetStoredText(HWND hwnd, LPCWSTR text) {
  std::lock_guard<std::mutex> g(StateLock());
  // A null text empties the title.
  if (Window* w = FindWindowRecord(hwnd)) w->text.assign(text ? text : u"", text ? text::WideLength(text) : 0);
}
}  // namespace

}  // namespace zel::window

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  using namespace zel::window;
  // Done before the lock because CurrentQueue takes it itself. It gives the thread a queue, and
  // with it the exit clean-up that later drops the thread's windows.
  CurrentQueue();
  HWND hwnd = nullptr;
  std::shared_ptr<const WindowClass> cls;
  {
    std::lock_guard<std::mutex> g(StateLock());
    cls = FindClass(className);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // HWND_MESSAGE is a marker for message-only windows with no record of its own, so it is exempt
    // from the lookup.
    if (parent && parent != HWND_MESSAGE && !FindWindowRecord(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    auto& s = TheState();
    hwnd = reinterpret_cast<HWND>(s.nextHwnd);
    // Handles only go up, 0x10010, then 0x10014 and so on, which keeps the map in creation order.
    s.nextHwnd += 4;
    Window& w = s.windows[hwnd];
    w.hwnd = hwnd;
    w.threadId = zel::kernel::CurrentThreadId();
    w.cls = cls;
    // The procedure is copied into the window, so replacing it later through GWLP_WNDPROC affects
    // this window alone.
    w.proc = cls->info.lpfnWndProc;
    w.parent = parent;
    w.style = style;
    w.exStyle = exStyle;
    w.instance = instance;
    // For a child window the menu argument carries its numeric id; for others the id starts at 0.
    w.id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
    w.extra.assign(static_cast<size_t>(cls->info.cbWndExtra), 0);
  }
  // The structure's order puts height before width and y before x, the reverse of the parameters.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    // A refused WM_NCCREATE is followed by WM_NCDESTROY alone. WM_DESTROY is not sent, as the
    // window never got as far as WM_CREATE.
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    ForgetWindow(hwnd);
    return nullptr;
  }
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    // Here the window has passed WM_NCCREATE, so it goes through the full sequence of destruction
    // messages.
    DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  using namespace zel::window;
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> g(StateLock());
    Window* w = FindWindowRecord(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->threadId != zel::kernel::CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return TRUE;  // called again from its own WM_DESTROY
    // Set before any message goes out. It stops a nested call from starting over, and it also
    // hides the window from searches and broadcasts.
    w->destroying = true;
    for (const auto& [child, cw] : TheState().windows)
      if (cw.parent == hwnd) children.push_back(child);
  }
  // For a parent P with a child C the order is P WM_DESTROY, C WM_DESTROY, C WM_NCDESTROY, P
  // WM_NCDESTROY. The record is dropped only after that, so the procedure can still read its
  // window data in the last message.
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : children) DestroyWindow(child);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  ForgetWindow(hwnd);
  return TRUE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  using namespace zel::window;
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A small number in the name field is a resource id and not a pointer, so it must not be
      // read as text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) SetStoredText(hwnd, cs->lpszName);
      // The default of 0 would make CreateWindowExW give up on the window.
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      SetStoredText(hwnd, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return GetWindowTextLengthW(hwnd);
    case WM_QUERYENDSESSION:
    case WM_DEVICECHANGE:
    case WM_POWERBROADCAST:
      return TRUE;
    default:
      // For WM_CREATE this 0 means success, since only -1 stops creation.
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
