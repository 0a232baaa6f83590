// Per-window data (the GWL/GWLP fields, extra bytes, title), lookup, the thread's window
// list and the minimal foreground/focus bookkeeping.
#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/thread_identity.h"
#include "platform/kernel/thread.h"
#include "platform/text/case_fold.h"
#include "platform/text/code_page.h"
#include "platform/text/utf.h"
#include "platform/window/message_queue.h"
#include "platform/window/window_state.h"

namespace zel::window {

namespace {
// Holds the per-window calls that read or change a window's record: its fields and extra bytes,
// its title, searches, and the foreground and focus entries. Handles are turned into records under
// StateLock, and LiveWindow sets the last error when there is none, so its callers just return
// their failure value. The Get and Set forms of the window long share ExchangeField, and the
// FindWindow calls share Find. Anything that runs a window procedure or a callback does so after
// the lock is released, since that code may call back into these functions.
Window* LiveWindow(HWND hwnd) {
  Window* w = FindWindowRecord(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Reads the field an index names and, given a new value, replaces it; nullopt
// (ERROR_INVALID_INDEX) for an index that names nothing.
std::optional<LONG_PTR> ExchangeField(Window& w, int index, std::optional<LONG_PTR> replacement) {
  // One generic lambda serves every field type. The branch is picked at compile time, so pointers,
  // 32-bit fields and pointer-sized integers each get the conversion they need, and the old value
  // is read before it is overwritten.
  auto exchange = [&](auto& field) {
    using Field = std::remove_reference_t<decltype(field)>;
    LONG_PTR old;
    if constexpr (std::is_pointer_v<Field>) {
      old = reinterpret_cast<LONG_PTR>(field);
      if (replacement) field = reinterpret_cast<Field>(*replacement);
    } else if constexpr (std::is_same_v<Field, DWORD>) {
      // For example, a style of 0x80000000 reads as -2147483648, not as 2147483648.
      old = static_cast<LONG>(field);  // 32-bit fields read sign-extended
      if (replacement) field = static_cast<DWORD>(*replacement);
    } else {
      old = field;
      if (replacement) field = *replacement;
    }
    return std::optional<LONG_PTR>(old);
  };
  switch (index) {
    case GWLP_WNDPROC: return exchange(w.proc);
    case GWLP_HINSTANCE: return exchange(w.instance);
    case GWLP_ID: return exchange(w.id);
    case GWLP_USERDATA: return exchange(w.userData);
    case GWL_STYLE: return exchange(w.style);
    case GWL_EXSTYLE: return exchange(w.exStyle);
    default: break;
  }
  // The sign is tested first because a negative index would turn into a huge size_t. The whole
  // value must fit: with 16 extra bytes and an 8-byte LONG_PTR, index 8 passes (8 + 8 = 16) and
  // index 9 does not (17).
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w.extra.size()) {
    LONG_PTR old;
    // Copied bytewise because an index need not be a multiple of the value's size, so the location
    // may be unaligned.
    std::memcpy(&old, w.extra.data() + index, sizeof old);
    if (replacement) std::memcpy(w.extra.data() + index, &*replacement, sizeof(LONG_PTR));
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return std::nullopt;
}

// A null className or windowName matches anything. Both comparisons ignore case, and an atom is
// compared with the atom of the window's class.
bool Matches(const Window& w, LPCWSTR className, LPCWSTR windowName) {
  if (className) {
    if (IS_INTRESOURCE(className)) {
      if (w.cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))) return false;
    } else if (!text::EqualsNoCase(w.cls->name, std::u16string_view(className, text::WideLength(className)))) {
      return false;
    }
  }
  return !windowName || text::EqualsNoCase(w.text, std::u16string_view(windowName, text::WideLength(windowName)));
}

// Newest first, among the windows whose parent is `parent`, after childAfter when given.
HWND Find(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  std::lock_guard<std::mutex> g(StateLock());
  const auto& windows = TheState().windows;
  // With childAfter given, windows are skipped up to and including it. If it is not in the map,
  // nothing ever passes and the result is null.
  bool passed = childAfter == nullptr;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!passed) {
      passed = it->first == childAfter;
      continue;
    }
    const Window& w = it->second;
    // A window already being destroyed is left out, although its record stays until its last
    // message is handled.
    if (w.parent == parent && !w.destroying && Matches(w, className, windowName)) return it->first;
  }
  return nullptr;
}

// StateLock must be held. A null hwnd is stored as an entry too, which reads back the same as
// having no focus.
HWND SetThreadFocus(DWORD threadId, HWND hwnd) {
  auto& focus = TheState().focus;
  HWND previous = focus.count(threadId) ? focus[threadId] : nullptr;
  focus[threadId] = hwnd;
  return previous;
}
}  // namespace

}  // namespace zel::window

BOOL IsWindow(HWND hwnd) {
  std::lock_guard<std::mutex> g(zel::window::StateLock());
  return zel::window::FindWindowRecord(hwnd) != nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  // WindowThreadOf takes StateLock itself, so the lock must not be held here.
  const DWORD thread = zel::window::WindowThreadOf(hwnd);
  if (!thread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (processId) *processId = GetCurrentProcessId();
  return thread;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  Window* w = LiveWindow(hwnd);
  // Zero can be the stored value as well as a failure. Success does not clear the last error, so a
  // caller that must tell them apart clears it beforehand.
  return w ? ExchangeField(*w, index, std::nullopt).value_or(0) : 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  Window* w = LiveWindow(hwnd);
  return w ? ExchangeField(*w, index, value).value_or(0) : 0;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The title is changed by message rather than directly, so the window's procedure can see or
  // replace the text; DefWindowProcW is what stores it. The lock taken by IsWindow is already
  // released by then.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  Window* w = LiveWindow(hwnd);
  if (!w || !buffer || count <= 0) {
    // For a missing window LiveWindow has already set the error, which must not be overwritten.
    if (w) SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // One place is kept for the terminator. With a count of 5 and a title of 6 characters, 4 are
  // copied, the null goes to index 4, and 4 is returned.
  const size_t n = std::min(w->text.size(), static_cast<size_t>(count - 1));
  std::copy_n(w->text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND hwnd) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  Window* w = LiveWindow(hwnd);
  return w ? static_cast<int>(w->text.size()) : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return zel::window::Find(nullptr, nullptr, className, windowName);
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  // These own the converted text that c and t point into, so they have to live until FindWindowW
  // returns.
  std::u16string cls, title;
  LPCWSTR c = nullptr, t = nullptr;
  if (className) {
    if (IS_INTRESOURCE(className)) {
      // An atom is a small number and not a string, so it is passed on unconverted.
      c = reinterpret_cast<LPCWSTR>(className);
    } else {
      cls = zel::text::AnsiToWide(className);
      c = cls.c_str();
    }
  }
  if (windowName) {
    title = zel::text::AnsiToWide(windowName);
    t = title.c_str();
  }
  return FindWindowW(c, t);
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  return zel::window::Find(parent, childAfter, className, windowName);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM lParam) {
  using namespace zel::window;
  // The handles are copied under the lock and the callbacks run without it, so a callback may
  // create or destroy windows without disturbing the iteration.
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> g(StateLock());
    for (const auto& [hwnd, w] : TheState().windows)
      if (w.threadId == threadId && !w.IsChild()) windows.push_back(hwnd);
  }
  // An earlier callback may have destroyed a later window, so each handle is tested again just
  // before its turn. A callback returning FALSE ends the enumeration and makes the result FALSE.
  for (HWND hwnd : windows)
    if (IsWindow(hwnd) && !callback(hwnd, lParam)) return FALSE;
  return windows.empty() ? FALSE : TRUE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  using namespace zel::window;
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> g(StateLock());
    const auto& all = TheState().windows;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->second.IsTopLevel() && !it->second.destroying) windows.push_back(it->first);
  }
  for (HWND hwnd : windows)
    if (IsWindow(hwnd) && !callback(hwnd, lParam)) return FALSE;
  return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int count) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  const Window* w = LiveWindow(hwnd);
  if (!w || !buffer || count <= 0) return 0;
  const size_t n = std::min(w->cls->name.size(), static_cast<size_t>(count - 1));
  std::copy_n(w->cls->name.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HWND GetForegroundWindow() {
  std::lock_guard<std::mutex> g(zel::window::StateLock());
  return zel::window::TheState().foreground;
}

BOOL SetForegroundWindow(HWND hwnd) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  Window* w = LiveWindow(hwnd);
  if (!w) return FALSE;
  TheState().foreground = hwnd;
  // Focus goes to the window within its owner's thread, which need not be the calling thread.
  SetThreadFocus(w->threadId, hwnd);
  return TRUE;
}

HWND GetFocus() {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  const auto& focus = TheState().focus;
  // Looked up with find so that merely asking does not add an entry for the thread.
  auto it = focus.find(zel::kernel::CurrentThreadId());
  return it == focus.end() ? nullptr : it->second;
}

HWND SetFocus(HWND hwnd) {
  using namespace zel::window;
  std::lock_guard<std::mutex> g(StateLock());
  const DWORD self = zel::kernel::CurrentThreadId();
  if (hwnd) {
    Window* w = LiveWindow(hwnd);
    if (!w) return nullptr;
    // A thread can give focus only to its own windows. A null hwnd skips these checks and clears
    // the thread's focus.
    if (w->threadId != self) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  return SetThreadFocus(self, hwnd);
}
