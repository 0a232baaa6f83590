// CSyncDlgNew: the progress of a long transfer (a synchronisation, a send of several files)
// in a progress dialog driven from a hidden window, so that every dialog call happens on the
// thread that showed it, which must pump its messages. Any thread may report progress: the
// reports only post messages. Each dialog's window carries it, so messages reach their own
// dialog; a dialog shown while another is closes the earlier one first; once closed, late
// messages are ignored.
#pragma once

#include <memory>

#include "desktop/sync_progress_estimator.h"
#include "platform/base/win_types.h"

namespace zel::ui {
class ProgressDialog;
}

inline constexpr WCHAR SYNCDLG_WND_CLASS[] = u"SYNCPROGRESS_WND_CLASS";
inline constexpr WCHAR SYNCDLG_WND_NAME[] = u"FILETRANSFER_WND_NAME";

// The hidden window's private messages.
inline constexpr UINT WM_SYNCDLG_NOP = 1524;
inline constexpr UINT WM_SYNCDLG_CLOSE = 1525;
inline constexpr UINT WM_SYNCDLG_PROGRESS = 1526;  // wParam current, lParam total
inline constexpr UINT WM_SYNCDLG_DONE = 1527;      // wParam result
inline constexpr UINT WM_SYNCDLG_INIT = 1528;      // wParam parent window
inline constexpr UINT WM_SYNCDLG_CHECK_ABORT = 1529;
inline constexpr UINT WM_SYNCDLG_CAPTIONS = 1530;
inline constexpr UINT_PTR SYNCDLG_ABORT_TIMER = 1;
inline constexpr UINT SYNCDLG_ABORT_TIMER_MS = 3000;

using SYNCDLG_ABORT_CALLBACK = void (*)(void* pArg);

class CSyncDlgNew {
 public:
  // The hidden window on the calling thread, the dialog started by its first message. None
  // when the window cannot be made (traced).
  static std::shared_ptr<CSyncDlgNew> ShowDialog(LPCWSTR szTitle, HWND hParent);
  // The process's dialog: the one shown last, until it closes.
  static std::shared_ptr<CSyncDlgNew> Current();

  ~CSyncDlgNew();
  CSyncDlgNew(const CSyncDlgNew&) = delete;
  CSyncDlgNew& operator=(const CSyncDlgNew&) = delete;

  // A null text keeps the one shown.
  void NewCaptions(LPCWSTR szTitle, LPCWSTR szLine1, LPCWSTR szLine2);
  // A non-zero error ends the transfer as TransferDone(dwError).
  void TransferProgress(DWORD dwCurrent, DWORD dwTotal, DWORD dwError);
  // A result of 0 shows the progress full first.
  void TransferDone(DWORD dwResult);
  // Called once, on the window's thread, when the user cancels.
  void SetAbortCallback(SYNCDLG_ABORT_CALLBACK pfnAbort, void* pArg);
  // With the estimate, the estimator's percentage, time left and progress text are shown;
  // without it (the default) the percentage is current x 100 / total.
  void SetEstimate(BOOL fEstimate);
  void AddFile(DWORD dwSize);
  bool NextFile();

  HWND GetHiddenWindow() const { return m_hWnd; }
  bool IsClosed() const;

  // Handles one of the window's messages (the dialog lock held).
  void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // The abort callback a cancel made due, once: it runs after the dialog lock is left.
  bool TakeAbortCallback(SYNCDLG_ABORT_CALLBACK* ppfnAbort, void** ppArg);

 private:
  CSyncDlgNew() = default;
  void OnInitDialog(HWND hParent);
  void OnCaptions();
  void OnTransferProgress(DWORD dwCurrent, DWORD dwTotal);
  void OnTransferDone(DWORD dwResult);
  void OnCheckAbort();
  void OnCloseDlg();
  void _CloseDlg();
  bool UserCancelled();

  WString m_strTitle;
  WString m_strTitle2;
  WString m_strLine1;
  WString m_strLine2;
  SYNCDLG_ABORT_CALLBACK m_pfnAbort = nullptr;
  void* m_pAbortArg = nullptr;
  HWND m_hWnd = nullptr;
  std::unique_ptr<zel::ui::ProgressDialog> m_pDialog;
  CSyncProgressEstimator m_estimator;
  BOOL m_fEstimate = FALSE;
  bool m_fClosed = false;
  bool m_fComInitialized = false;
  bool m_fAbortDue = false;
};

LRESULT FileTransfer_WndProc1(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
