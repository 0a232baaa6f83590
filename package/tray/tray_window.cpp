// The tray window stand-in: a window procedure that keeps what it is told.
#include "package/tray/tray_window.h"

#include "platform/module/module.h"
#include "platform/window/window.h"

namespace zel::package {
namespace {

// Creates a window whose procedure records messages from WM_USER up and tracks the wait dialog's
// text. The procedure finds its object through the window's user data. The lock covers the log and
// the text, so other threads may read them while messages arrive.
constexpr size_t kMaxMessages = 1024;

}  // namespace

TrayWindow::TrayWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = ZEL_TRAY_WINDOW_CLASS;
  RegisterClassW(&wc);  // a later tray window reuses the class
  m_hwnd = CreateWindowExW(0, ZEL_TRAY_WINDOW_CLASS, ZEL_TRAY_WINDOW_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, nullptr);
  // Messages sent during creation come before this and get default handling. The window keeps this
  // pointer, so the object must stay at its address.
  if (m_hwnd != nullptr) SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TrayWindow::~TrayWindow() {
  // Windows lets only the creating thread destroy a window.
  if (m_hwnd != nullptr) DestroyWindow(m_hwnd);
}

std::vector<TrayMessage> TrayWindow::Messages() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_messages;
}

std::optional<UINT> TrayWindow::WaitDialogText() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_waitText;
}

LRESULT TrayWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TrayWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || message < WM_USER) return DefWindowProcW(hwnd, message, wParam, lParam);
  self->Receive(message, wParam, lParam);
  return 0;
}

void TrayWindow::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> hold(m_lock);
  // A full log drops new messages, but the wait text below still follows them.
  if (m_messages.size() < kMaxMessages) m_messages.push_back({message, wParam, lParam});
  if (message == WM_ZELTRAY_SHOW_WAIT_DIALOG) m_waitText = static_cast<UINT>(lParam);
  if (message == WM_ZELTRAY_CLOSE_WAIT_DIALOG) m_waitText.reset();
}

}  // namespace zel::package
