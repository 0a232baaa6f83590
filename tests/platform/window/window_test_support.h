// Test windows: a class whose procedure records every message and can be given a handler,
// and a thread that owns windows and runs a message loop.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "tests/platform/kernel/kernel_test_support.h"

namespace zel::window::testing {

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  DWORD threadId;
};

// Passed as lpCreateParams; the class procedure finds it through GWLP_USERDATA.
class Recorder {
 public:
  Recorder() = default;
  // Its windows on this thread go first, while their procedure can still reach it.
  ~Recorder() {
    for (const Seen& s : Messages())
      if (s.msg == WM_NCCREATE && s.threadId == GetCurrentThreadId() && IsWindow(s.hwnd)) DestroyWindow(s.hwnd);
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Answers a message itself when it returns a value; otherwise DefWindowProcW does.
  std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> handler;

  std::vector<Seen> Messages() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_seen;
  }
  std::vector<UINT> Ids() const {
    std::vector<UINT> ids;
    for (const Seen& s : Messages()) ids.push_back(s.msg);
    return ids;
  }
  int Count(UINT msg) const {
    int n = 0;
    for (const Seen& s : Messages()) n += s.msg == msg;
    return n;
  }
  void Record(const Seen& s) {
    std::lock_guard<std::mutex> g(m_lock);
    m_seen.push_back(s);
  }

 private:
  mutable std::mutex m_lock;
  std::vector<Seen> m_seen;
};

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* recorder = reinterpret_cast<Recorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (recorder) {
    recorder->Record({hwnd, msg, wParam, lParam, GetCurrentThreadId()});
    if (recorder->handler)
      if (auto r = recorder->handler(hwnd, msg, wParam, lParam)) return *r;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline constexpr const WCHAR* kRecordingClass = u"ZelRecordingWindow";

inline void RegisterRecordingClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RecordingProc;
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.lpszClassName = kRecordingClass;
  RegisterClassExW(&wc);  // ERROR_CLASS_ALREADY_EXISTS after the first test: fine
}

inline HWND MakeWindow(Recorder* recorder, HWND parent = nullptr, const WCHAR* title = u"",
                       const WCHAR* className = kRecordingClass) {
  RegisterRecordingClass();
  return CreateWindowExW(0, className, title, parent && parent != HWND_MESSAGE ? WS_CHILD : 0, 0, 0, 0, 0, parent,
                         nullptr, nullptr, recorder);
}

// A thread owning one window, pumping with GetMessage until WM_QUIT or the window is gone.
class WindowThread {
 public:
  explicit WindowThread(Recorder* recorder, HWND parent = nullptr) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = kernel::testing::StartThread([this, recorder, parent, ready] {
      m_hwnd = MakeWindow(recorder, parent);
      m_threadId = GetCurrentThreadId();
      SetEvent(ready);
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
      return DWORD{0};
    });
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
  }
  ~WindowThread() { Stop(); }
  void Stop() {
    if (!m_thread) return;
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    kernel::testing::JoinThread(m_thread);
    m_thread = nullptr;
  }
  HWND Hwnd() const { return m_hwnd; }
  DWORD ThreadId() const { return m_threadId; }

 private:
  HANDLE m_thread = nullptr;
  HWND m_hwnd = nullptr;
  DWORD m_threadId = 0;
};

}  // namespace zel::window::testing
