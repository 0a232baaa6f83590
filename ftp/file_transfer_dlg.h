// CFileTransferDlg: the progress window of one remote-folder job, over the platform's
// progress-dialog model, with its notify window, hidden window and the rate record that the
// manager's progress callback keeps for the time-left line.
#pragma once

#include <memory>
#include <mutex>

#include "platform/base/win_types.h"

#include "core/transfer_time_left.h"
#include "ftp/file_transfer_owner.h"

namespace zel::ui {
class ProgressDialog;
}
class CFileTransferNotifyWnd;

// Resource strings of the path line: "From " and " to ".
inline constexpr UINT IDS_FTP_PROGRESS_FROM = 11237;
inline constexpr UINT IDS_FTP_PROGRESS_TO = 11238;

// What the progress callback remembers between updates to estimate the time left.
using FileTransferRateRecord = TransferRateRecord;

// Calls come from the job's thread and from SDK threads (under the owner's lock); the
// window's own lock keeps its members and the dialog model to one thread at a time, and is
// never held while the window calls its owner. The owner holds the window by shared
// ownership, so a caller's window outlives a reset on another thread that forgets it.
class CFileTransferDlg {
 public:
  enum eMode : DWORD { eNotStarted = 0, eCopy = 1, eSearch = 2, eDelete = 3 };

  explicit CFileTransferDlg(IFileTransferOwner* pOwner);
  ~CFileTransferDlg();
  CFileTransferDlg(const CFileTransferDlg&) = delete;
  CFileTransferDlg& operator=(const CFileTransferDlg&) = delete;

  // Start the dialog (parent: the manager's owner window) unless it already shows that mode.
  void AnimateCopy() { Animate(eCopy); }
  void AnimateSearch() { Animate(eSearch); }
  void AnimateDelete() { Animate(eDelete); }
  eMode GetMode();

  void SetDestination(const WString& path);  // shown as "'path'"
  WString GetDestination();
  // Delete mode: the path itself on line 2. Otherwise the file name becomes the title and
  // line 2 reads "From 'folder\'" and, with a destination, " to 'destination'".
  void SetItemPath(const WString& path);
  void SetWindowTextW(const WString& text);  // the title of the job
  void SetStatus1(const WString& text);
  void SetStatus2(const WString& text);
  // The time-left line; an empty text puts the job's title back.
  void SetStatus3(const WString& text);

  double GetFileCount();
  void SetFileCount(double dCount);
  double GetFilesLeft();
  // Files (steps) still to do; the bar shows (1 - left / count) x 100.
  bool SetProgressStatus(double dFilesLeft);
  // Below 1: the fraction done of the current step; 1 and more: the percentage of the job.
  bool IncrementProgress(double dValue);
  // Both answer false when they saw a user cancel: the dialog stops and the owner aborts the
  // job at its next step (RequestAbortAtNextStep), so the calling command is not deleted under
  // it and may finish its step.

  // Creates the dialog model, the notify window (only with an owner window) and the hidden
  // window on the calling thread.
  bool ShowWindow();
  // The dialog model has no window of its own and nothing stands above it: there is nothing to
  // raise after a prompt.
  void BringWindowToTop() {}
  // True without a dialog, or when the user cancelled it.
  bool IsAborted();
  // Disarm the notify window, stop the dialog, close the windows.
  void EndDialog(int nResult);
  void SendCancel();

  // The rate record under the window's lock.
  template <class F>
  auto WithRateRecord(F&& f) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return f(m_rate);
  }

  HWND GetHiddenWindow();
  HWND GetNotifyWindow();

 private:
  void Animate(eMode eNewMode);
  void CoCreateDialog();  // the model on first use; lock held
  bool Started() const { return m_eMode != eNotStarted && m_pDialog; }
  // When the user cancelled: stops the dialog and asks the owner for the abort; true then.
  // Lock not held.
  bool StopWhenCancelled(const char* pszTrace);
  void SetProgressPosition(double dPosition);  // lock held
  void CloseWindows();  // lock held

  std::recursive_mutex m_lock;
  IFileTransferOwner* m_pOwner;
  std::unique_ptr<zel::ui::ProgressDialog> m_pDialog;
  WString m_strWindowText;
  WString m_strDestination;
  eMode m_eMode = eNotStarted;
  WString m_strFileName;
  WString m_strLine2;
  WString m_strLine1;
  WString m_strLine3;
  double m_dFileCount = 0;
  double m_dFilesLeft = 0;
  FileTransferRateRecord m_rate;
  std::shared_ptr<CFileTransferNotifyWnd> m_pNotifyWnd;
  HWND m_hHiddenWnd = nullptr;
};
