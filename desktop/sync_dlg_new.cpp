// CSyncDlgNew: the hidden window, the process's dialog under the dialog lock, and the
// handlers that drive the progress dialog on the window's thread.
#include "desktop/sync_dlg_new.h"

#include <map>
#include <mutex>

#include "desktop/sync_dlg_trace.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/com/com_objects.h"
#include "platform/module/module.h"
#include "platform/ui/progress_dialog.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace {

// The dialog lock: the process's dialog and every live dialog, by the pointer its window
// carries. Recursive: a handler may report to its own dialog.
struct Dialogs {
  std::recursive_mutex lock;
  std::shared_ptr<CSyncDlgNew> current;
  std::map<const CSyncDlgNew*, std::shared_ptr<CSyncDlgNew>> live;
};

Dialogs& TheDialogs() {
  static Dialogs* dialogs = new Dialogs;  // outlives static destructors of callers
  return *dialogs;
}

UINT StackResumeMessage() {
  static const UINT id = RegisterWindowMessageW(u"WM_Stackserver_Resume");
  return id;
}
UINT StackDownMessage() {
  static const UINT id = RegisterWindowMessageW(u"WM_Stackserver_Down");
  return id;
}

bool IsDialogMessage(UINT msg, WPARAM wParam) {
  return (msg >= WM_SYNCDLG_NOP && msg <= WM_SYNCDLG_CAPTIONS) || (msg == WM_TIMER && wParam == SYNCDLG_ABORT_TIMER);
}

HWND CreateHiddenWindow() {
  static constexpr char kFunction[] = "CSyncDlgNew::ShowDialog";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &FileTransfer_WndProc1;
  wc.hInstance = GetModuleHandleW(nullptr);
  if (wc.hInstance == nullptr) {
    SyncDlgTrace("%hs: AfxGetInstanceHandle failed. err=%d", kFunction, static_cast<int>(GetLastError()));
    return nullptr;
  }
  wc.lpszClassName = SYNCDLG_WND_CLASS;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    SyncDlgTrace("%hs: RegisterClassEx failed. err=%d", kFunction, static_cast<int>(GetLastError()));
    return nullptr;
  }
  const HWND hwnd = CreateWindowExW(0, SYNCDLG_WND_CLASS, SYNCDLG_WND_NAME, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, nullptr);
  if (hwnd == nullptr) SyncDlgTrace("%hs: CreateWindow failed. err=%d", kFunction, static_cast<int>(GetLastError()));
  return hwnd;
}

}  // namespace

std::shared_ptr<CSyncDlgNew> CSyncDlgNew::ShowDialog(LPCWSTR szTitle, HWND hParent) {
  static constexpr char kFunction[] = "CSyncDlgNew::ShowDialog";
  std::shared_ptr<CSyncDlgNew> dlg(new CSyncDlgNew);
  dlg->m_strTitle = dlg->m_strTitle2 = szTitle != nullptr ? szTitle : u"";
  const HWND hwnd = CreateHiddenWindow();
  if (hwnd == nullptr) return nullptr;
  SetLastError(ERROR_SUCCESS);
  if (SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dlg.get())) == 0 &&
      GetLastError() != ERROR_SUCCESS) {
    SyncDlgTrace("%hs: SetWindowLongPtr failed. err=%d", kFunction, static_cast<int>(GetLastError()));
    DestroyWindow(hwnd);
    return nullptr;
  }
  dlg->m_hWnd = hwnd;
  SetTimer(hwnd, SYNCDLG_ABORT_TIMER, SYNCDLG_ABORT_TIMER_MS, nullptr);
  SyncDlgTrace("%hs: WM_STACK_RESUME=8x%x WM_STACK_DOWN=0x%x", kFunction, StackResumeMessage(), StackDownMessage());
  Dialogs& d = TheDialogs();
  std::lock_guard<std::recursive_mutex> hold(d.lock);
  // One dialog at a time: the earlier one closes before this one takes its place.
  if (d.current) d.current->_CloseDlg();
  d.live[dlg.get()] = dlg;
  d.current = dlg;
  PostMessageW(hwnd, WM_SYNCDLG_INIT, reinterpret_cast<WPARAM>(hParent), 0);
  return dlg;
}

std::shared_ptr<CSyncDlgNew> CSyncDlgNew::Current() {
  Dialogs& d = TheDialogs();
  std::lock_guard<std::recursive_mutex> hold(d.lock);
  return d.current;
}

CSyncDlgNew::~CSyncDlgNew() = default;

void CSyncDlgNew::NewCaptions(LPCWSTR szTitle, LPCWSTR szLine1, LPCWSTR szLine2) {
  std::lock_guard<std::recursive_mutex> hold(TheDialogs().lock);
  if (szTitle != nullptr) m_strTitle = szTitle;
  if (szLine1 != nullptr) m_strLine1 = szLine1;
  if (szLine2 != nullptr) m_strLine2 = szLine2;
  PostMessageW(m_hWnd, WM_SYNCDLG_CAPTIONS, 0, 0);
}

void CSyncDlgNew::TransferProgress(DWORD dwCurrent, DWORD dwTotal, DWORD dwError) {
  if (dwError != 0) {
    TransferDone(dwError);
    return;
  }
  std::lock_guard<std::recursive_mutex> hold(TheDialogs().lock);
  PostMessageW(m_hWnd, WM_SYNCDLG_PROGRESS, dwCurrent, dwTotal);
}

void CSyncDlgNew::TransferDone(DWORD dwResult) {
  std::lock_guard<std::recursive_mutex> hold(TheDialogs().lock);
  PostMessageW(m_hWnd, WM_SYNCDLG_DONE, dwResult, 0);
}

void CSyncDlgNew::SetAbortCallback(SYNCDLG_ABORT_CALLBACK pfnAbort, void* pArg) {
  std::lock_guard<std::recursive_mutex> hold(TheDialogs().lock);
  m_pfnAbort = pfnAbort;
  m_pAbortArg = pArg;
}

void CSyncDlgNew::SetEstimate(BOOL fEstimate) {
  std::lock_guard<std::recursive_mutex> hold(TheDialogs().lock);
  m_fEstimate = fEstimate;
}

void CSyncDlgNew::AddFile(DWORD dwSize) {
  std::lock_guard<std::recursive_mutex> hold(TheDialogs().lock);
  m_estimator.AddFile(dwSize);
}

bool CSyncDlgNew::NextFile() {
  std::lock_guard<std::recursive_mutex> hold(TheDialogs().lock);
  return m_estimator.NextFile();
}

bool CSyncDlgNew::IsClosed() const {
  std::lock_guard<std::recursive_mutex> hold(TheDialogs().lock);
  return m_fClosed;
}

void CSyncDlgNew::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SYNCDLG_CLOSE) {
    OnCloseDlg();
    return;
  }
  if (m_fClosed) return;  // a late message of a closed dialog
  switch (msg) {
    case WM_SYNCDLG_INIT: OnInitDialog(reinterpret_cast<HWND>(wParam)); break;
    case WM_SYNCDLG_CAPTIONS: OnCaptions(); break;
    case WM_SYNCDLG_PROGRESS: OnTransferProgress(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam)); break;
    case WM_SYNCDLG_DONE: OnTransferDone(static_cast<DWORD>(wParam)); break;
    case WM_SYNCDLG_CHECK_ABORT:
    case WM_TIMER: OnCheckAbort(); break;
    default: break;  // 1524: accepted, nothing to do
  }
}

bool CSyncDlgNew::TakeAbortCallback(SYNCDLG_ABORT_CALLBACK* ppfnAbort, void** ppArg) {
  if (!m_fAbortDue) return false;
  m_fAbortDue = false;
  *ppfnAbort = m_pfnAbort;
  *ppArg = m_pAbortArg;
  return true;
}

void CSyncDlgNew::OnInitDialog(HWND hParent) {
  m_fComInitialized = SUCCEEDED(CoInitialize(nullptr));
  m_pDialog = std::make_unique<zel::ui::ProgressDialog>();
  m_pDialog->SetLine(3, u" ", FALSE);
  OnCaptions();
  m_pDialog->StartProgressDialog(hParent, PROGDLG_NORMAL);
}

void CSyncDlgNew::OnCaptions() {
  if (!m_pDialog) return;
  m_pDialog->SetTitle(m_strTitle.c_str());
  m_pDialog->SetLine(1, m_strLine1.c_str(), TRUE);
  m_pDialog->SetLine(2, m_strLine2.c_str(), TRUE);
}

bool CSyncDlgNew::UserCancelled() { return m_pDialog && m_pDialog->HasUserCancelled(); }

void CSyncDlgNew::OnTransferProgress(DWORD dwCurrent, DWORD dwTotal) {
  if (UserCancelled()) {
    OnCheckAbort();
    return;
  }
  if (!m_pDialog) return;
  if (m_fEstimate) {
    const int nPercent = m_estimator.Step(dwCurrent, dwTotal);
    if (!m_estimator.RemainingText().empty()) m_pDialog->SetTitle(m_estimator.RemainingText().c_str());
    m_pDialog->SetLine(3, m_estimator.ProgressText().c_str(), FALSE);
    m_pDialog->SetProgress(static_cast<DWORD>(nPercent), 100);
  } else if (dwTotal != 0) {
    // In 64 bits: a current count above 42,949,672 would wrap in 32.
    m_pDialog->SetProgress(static_cast<DWORD>(static_cast<ULONGLONG>(dwCurrent) * 100 / dwTotal), 100);
  }
}

void CSyncDlgNew::OnTransferDone(DWORD dwResult) {
  if (dwResult == 0 && m_pDialog) m_pDialog->SetProgress(100, 100);
  _CloseDlg();
}

void CSyncDlgNew::OnCheckAbort() {
  if (!UserCancelled()) return;
  m_pDialog->SetProgress(0, 100);
  m_fAbortDue = m_pfnAbort != nullptr;
  _CloseDlg();
}

void CSyncDlgNew::_CloseDlg() {
  if (m_fClosed) return;
  m_fClosed = true;
  if (m_pDialog) m_pDialog->StopProgressDialog();
  m_pDialog.reset();
  PostMessageW(m_hWnd, WM_SYNCDLG_CLOSE, 0, 0);
}

void CSyncDlgNew::OnCloseDlg() {
  KillTimer(m_hWnd, SYNCDLG_ABORT_TIMER);
  PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
  if (m_fComInitialized) CoUninitialize();
  m_fComInitialized = false;
  Dialogs& d = TheDialogs();
  if (d.current.get() == this) d.current.reset();
  d.live.erase(this);  // the last owner may be the caller of the window procedure
}

LRESULT FileTransfer_WndProc1(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsDialogMessage(msg, wParam)) {
    std::shared_ptr<CSyncDlgNew> dlg;
    SYNCDLG_ABORT_CALLBACK pfnAbort = nullptr;
    void* pArg = nullptr;
    {
      Dialogs& d = TheDialogs();
      std::lock_guard<std::recursive_mutex> hold(d.lock);
      const auto* carried = reinterpret_cast<const CSyncDlgNew*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      const auto it = d.live.find(carried);
      if (it != d.live.end()) dlg = it->second;
      if (dlg) {
        dlg->OnMessage(msg, wParam, lParam);
        dlg->TakeAbortCallback(&pfnAbort, &pArg);
      }
    }
    // Outside the lock: the callback may take locks of its own that a reporting thread holds.
    if (pfnAbort != nullptr) pfnAbort(pArg);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
