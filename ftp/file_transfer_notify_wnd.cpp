// The notify window: its class, its procedure and the abort when it goes while armed.
#include "ftp/file_transfer_notify_wnd.h"

#include "core/trace.h"
#include "platform/kernel/thread.h"
#include "platform/module/module.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_appearance.h"

namespace {
// Ties a job to the life of its owner window: Windows destroys a child with its parent, and the
// child's WM_DESTROY aborts the job unless it was disarmed first. The object is shared between the
// caller and a heap-held reference in the window's user data, so it outlasts whichever goes first.
constexpr WCHAR kNotifyClass[] = u"FileTransferNotifyWnd";

using Holder = std::shared_ptr<CFileTransferNotifyWnd>;
}  // namespace

std::shared_ptr<CFileTransferNotifyWnd> CFileTransferNotifyWnd::Create(IFileTransferOwner* pOwner, HWND hwndOwner) {
  if (hwndOwner == nullptr || !IsWindow(hwndOwner)) return nullptr;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = SystemColorBrush(COLOR_WINDOW);
  wc.lpszClassName = kNotifyClass;
  // The result is ignored because a real failure shows up as a null handle from CreateWindowExW.
  RegisterClassExW(&wc);  // already registered by an earlier window: the same class
  std::shared_ptr<CFileTransferNotifyWnd> pWnd(new CFileTransferNotifyWnd(pOwner));
  // Messages sent during this call find no holder yet and get default handling.
  const HWND hwnd = CreateWindowExW(0, kNotifyClass, u"", WS_CHILD, 0, 0, 20, 20, hwndOwner,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(FILETRANSFER_NOTIFY_WND_ID)),
                                    wc.hInstance, nullptr);
  if (hwnd == nullptr) return nullptr;
  pWnd->m_hwnd = hwnd;
  // The window's share: released with its last message.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Holder(pWnd)));
  return pWnd;
}

CFileTransferNotifyWnd::~CFileTransferNotifyWnd() = default;

void CFileTransferNotifyWnd::DisarmAndClose() {
  // Must come first: DestroyWindow sends WM_DESTROY before it returns, and an armed window would
  // abort the job.
  m_fArmed.store(false);
  if (!IsWindow(m_hwnd)) return;
  // Only the thread that created a window can destroy it; for others, the default handling of
  // WM_CLOSE does so there.
  if (GetWindowThreadProcessId(m_hwnd, nullptr) == GetCurrentThreadId()) DestroyWindow(m_hwnd);
  else PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

void CFileTransferNotifyWnd::OnDestroy() {
  ZelTrace("CFileTransferNotifyWnd::OnDestroy");
  // Once: a window that goes disarms itself.
  if (!m_fArmed.exchange(false)) return;
  ZelTrace("Notify ExecuteAbortFTPCmd");
  m_pOwner->AbortForClosedOwner();
}

LRESULT CFileTransferNotifyWnd::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* pHolder = reinterpret_cast<Holder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (pHolder && msg == WM_DESTROY) (*pHolder)->OnDestroy();
  if (pHolder && msg == WM_NCDESTROY) {
    // Cleared before the delete, which may free the object itself if the caller has already let
    // go.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    delete pHolder;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
