// The hidden file-transfer window: its class, creation and procedure.
#include "ftp/file_transfer_hidden_wnd.h"

#include "core/trace.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/kernel/thread.h"
#include "platform/module/module.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_appearance.h"

namespace {
// Runs an unseen top-level window that passes two registered messages on to the owner stored in
// its user data. FileTransfer_CreateWnd stores the owner only once the window exists, and
// FileTransfer_CloseWnd clears it before the window goes, so the procedure must cope with finding
// none. Being top-level matters: a message-only window would not receive broadcasts.
UINT StackResumeMessage() {
  static const UINT id = RegisterWindowMessageW(u"WM_Stackserver_Resume");
  return id;
}
UINT StackDownMessage() {
  static const UINT id = RegisterWindowMessageW(u"WM_Stackserver_Down");
  return id;
}
}  // namespace

HWND FileTransfer_CreateWnd(IFileTransferOwner* pOwner) {
  static constexpr char kFunction[] = "FileTransfer_CreateWnd";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &FileTransfer_WndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = SystemColorBrush(COLOR_WINDOW);
  wc.lpszClassName = FILETRANSFER_WND_CLASS;
  // The class stays registered after its first window, so finding it there already is the normal
  // case for later jobs.
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ZelTrace("%hs: RegisterClassEx failed. err=%d", kFunction, static_cast<int>(GetLastError()));
    return nullptr;
  }
  // Created without WS_VISIBLE, so it does not appear on screen.
  const HWND hwnd = CreateWindowExW(0, FILETRANSFER_WND_CLASS, FILETRANSFER_WND_NAME, WS_OVERLAPPEDWINDOW,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                    wc.hInstance, nullptr);
  if (hwnd == nullptr) {
    ZelTrace("%hs: CreateWindow failed. err=%d", kFunction, static_cast<int>(GetLastError()));
    return nullptr;
  }
  // SetWindowLongPtrW returns the previous value, which is 0 for a new window. Only an error code
  // set after this reset tells a failure from that 0.
  SetLastError(ERROR_SUCCESS);
  if (SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pOwner)) == 0 &&
      GetLastError() != ERROR_SUCCESS) {
    ZelTrace("%hs: SetWindowLongPtr failed. err=%d", kFunction, static_cast<int>(GetLastError()));
    DestroyWindow(hwnd);  // made on this thread just now: nothing else knows it
    return nullptr;
  }
  ZelTrace("%hs: WM_STACK_RESUME=8x%x WM_STACK_DOWN=0x%x", kFunction, StackResumeMessage(), StackDownMessage());
  return hwnd;
}

LRESULT FileTransfer_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ZelTrace("%hs: message=0x%x", "FileTransfer_WndProc", msg);
  if (msg == StackResumeMessage() || msg == StackDownMessage()) {
    // Null while the window is being created and after FileTransfer_CloseWnd; the message then
    // gets default handling only.
    if (auto* pOwner = reinterpret_cast<IFileTransferOwner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
      pOwner->CloseForStackChange();
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void FileTransfer_CloseWnd(HWND hwnd) {
  // Also covers a null handle and a window that is already gone.
  if (!IsWindow(hwnd)) return;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  // The owning thread may never pump again: there the window goes at once; another thread
  // can only ask it to close.
  if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) DestroyWindow(hwnd);
  else PostMessageW(hwnd, WM_CLOSE, 0, 0);
}
