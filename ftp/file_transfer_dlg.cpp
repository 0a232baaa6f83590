// The progress window of a job: lines, title, bar position and the abort on a user cancel.
#include "ftp/file_transfer_dlg.h"

#include "core/res_string.h"
#include "core/rez_utils.h"
#include "core/trace.h"
#include "ftp/file_transfer_hidden_wnd.h"
#include "ftp/file_transfer_notify_wnd.h"
#include "platform/ui/progress_dialog.h"

// Keeps the mode, text lines and file counts of a job and shows them through a platform progress
// dialog created on first use. Starting a mode is what lets the status and progress calls draw;
// before that they leave the dialog alone. The two progress calls first look for a cancel and turn
// it into a request to the owner, made without m_lock. The lock is recursive because locked
// methods call others that lock again. Teardown disarms and closes the windows but keeps the
// dialog model.
CFileTransferDlg::CFileTransferDlg(IFileTransferOwner* pOwner) : m_pOwner(pOwner) {
  ZelTrace("CFileTransferDlg::CFileTransferDlg");
}

// The guard ends with this body, before the members go, so the mutex is already released when it
// is destroyed.
CFileTransferDlg::~CFileTransferDlg() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CloseWindows();
}

// Later calls return at once, so a setter may call this before any mode has started.
void CFileTransferDlg::CoCreateDialog() {
  if (m_pDialog) return;
  m_pDialog = std::make_unique<zel::ui::ProgressDialog>();
  m_pDialog->SetLine(3, u" ", FALSE);
}

void CFileTransferDlg::Animate(eMode eNewMode) {
  // Indexed by the eMode value: the order must match the enum, and a new mode needs its own entry,
  // or the trace reads past the end of the array.
  static constexpr const char* kNames[] = {"", "CFileTransferDlg::AnimateCopy", "CFileTransferDlg::AnimateSearch",
                                           "CFileTransferDlg::AnimateDelete"};
  ZelTrace(kNames[eNewMode]);
  const HWND hwndOwner = m_pOwner->GetOwnerWindow();  // the owner's lock before the window's
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Asking again for the running mode does nothing. After a cancel the mode is back at
  // eNotStarted, so the same mode can start anew.
  if (m_eMode == eNewMode) return;
  CoCreateDialog();
  CBtRezUtils rez;
  // A dialog already shown in another mode stays shown: a second start changes nothing.
  m_pDialog->StartProgressDialog(hwndOwner, PROGDLG_NORMAL);
  m_eMode = eNewMode;
}

CFileTransferDlg::eMode CFileTransferDlg::GetMode() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_eMode;
}

void CFileTransferDlg::SetDestination(const WString& path) {
  ZelTrace("CFileTransferDlg::SetDestination");
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The quotes are stored with the path, so GetDestination returns them too, and the string is
  // empty only while no destination has been set.
  m_strDestination = u"'" + path + u"'";
}

WString CFileTransferDlg::GetDestination() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_strDestination;
}

// Works before a mode is started, unlike the SetStatus methods, because it creates the model
// itself.
void CFileTransferDlg::SetItemPath(const WString& path) {
  ZelTrace("CFileTransferDlg::SetItemPath");
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CoCreateDialog();
  if (m_eMode == eDelete) {
    m_strLine2 = path;
    m_pDialog->SetLine(2, m_strLine2.c_str(), FALSE);
    return;
  }
  // For "a\b\c.txt" the title becomes c.txt and the folder "a\b\", with its last backslash kept.
  // Without a backslash the whole path is the title and the folder is shown as ''.
  const size_t slash = path.rfind(u'\\');
  m_strFileName = slash == WString::npos ? path : path.substr(slash + 1);
  m_pDialog->SetTitle(m_strFileName.c_str());
  const WString folder = slash == WString::npos ? WString() : path.substr(0, slash + 1);
  m_strLine2 = LoadResourceString(IDS_FTP_PROGRESS_FROM, u"From ") + u"'" + folder + u"'";
  if (!m_strDestination.empty())
    m_strLine2 += LoadResourceString(IDS_FTP_PROGRESS_TO, u" to ") + m_strDestination;
  m_pDialog->SetLine(2, m_strLine2.c_str(), TRUE);
}

// The text is kept as well as shown: SetItemPath and SetStatus3 put other titles up, and
// SetStatus3 needs this copy to restore the job's own.
void CFileTransferDlg::SetWindowTextW(const WString& text) {
  ZelTrace("CFileTransferDlg::SetWindowTextW");
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_strWindowText = text;
  CoCreateDialog();
  m_pDialog->SetTitle(m_strWindowText.c_str());
}

void CFileTransferDlg::SetStatus1(const WString& text) {
  ZelTrace("CFileTransferDlg::SetStatus1");
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Text that arrives before a start or after a cancel is dropped, not saved for later.
  if (!Started()) return;
  m_strLine1 = text;
  m_pDialog->SetLine(1, m_strLine1.c_str(), FALSE);
}

void CFileTransferDlg::SetStatus2(const WString& text) {
  ZelTrace("CFileTransferDlg::SetStatus2");
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!Started()) return;
  m_strLine2 = text;
  m_pDialog->SetLine(2, m_strLine2.c_str(), TRUE);
}

void CFileTransferDlg::SetStatus3(const WString& text) {
  ZelTrace("CFileTransferDlg::SetStatus3");
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!Started()) return;
  m_strLine3 = text;
  m_pDialog->SetTitle(text.empty() ? m_strWindowText.c_str() : text.c_str());
  m_pDialog->SetLine(3, m_strLine3.c_str(), TRUE);
}

double CFileTransferDlg::GetFileCount() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_dFileCount;
}

void CFileTransferDlg::SetFileCount(double dCount) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_dFileCount = dCount;
}

double CFileTransferDlg::GetFilesLeft() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_dFilesLeft;
}

// A missing dialog counts as a cancel here, since IsAborted answers true for it. The model must
// therefore exist before the first progress update, or that update asks the owner for an abort.
bool CFileTransferDlg::StopWhenCancelled(const char* pszTrace) {
  if (!IsAborted()) return false;
  ZelTrace(pszTrace);
  // IsAborted has released the lock again by now. Calling the owner while holding it would reverse
  // the order of owner's lock first, window's lock second, and could deadlock.
  m_pOwner->RequestAbortAtNextStep();
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Makes Started() false, so later status texts draw nothing. The notify window is left as it is
  // until CloseWindows.
  m_eMode = eNotStarted;
  if (m_pDialog) m_pDialog->StopProgressDialog();
  FileTransfer_CloseWnd(m_hHiddenWnd);
  m_hHiddenWnd = nullptr;
  return true;
}

// Clamping comes before the cast because a negative double has no defined DWORD value. The cast
// drops the fraction: 37.5 shows as 37.
void CFileTransferDlg::SetProgressPosition(double dPosition) {
  const double dClamped = dPosition < 0 ? 0 : dPosition > 100 ? 100 : dPosition;
  m_pDialog->SetProgress(static_cast<DWORD>(dClamped), 100);
}

bool CFileTransferDlg::SetProgressStatus(double dFilesLeft) {
  ZelTrace("CFileTransferDlg::SetProgressStatus");
  if (StopWhenCancelled("CFileTransferDlg::SetProgressStatus: aborting ftp ...\n")) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!Started()) return true;
  // Avoids a division by zero. The 1 is stored, so GetFileCount returns it from then on.
  if (m_dFileCount == 0) m_dFileCount = 1;
  m_dFilesLeft = dFilesLeft;
  // With 4 files and 3 left this gives (1 - 3/4) x 100 = 25.
  SetProgressPosition((1 - m_dFilesLeft / m_dFileCount) * 100);
  return true;
}

bool CFileTransferDlg::IncrementProgress(double dValue) {
  ZelTrace("CFileTransferDlg::IncrementProgress");
  if (StopWhenCancelled("CFileTransferDlg::IncrementProgress: aborting ftp ...\n")) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!Started()) return true;
  const double dCount = m_dFileCount == 0 ? 1 : m_dFileCount;
  // With 4 files, 3 left and dValue 0.5 this gives (1 - (0.75 - 0.125)) x 100 = 37.5. m_dFilesLeft
  // stays as it is, so the next fraction replaces this one and does not add to it. A dValue of
  // exactly 1 means 1 percent, not a finished step.
  SetProgressPosition(dValue >= 1 ? dValue : (1 - (m_dFilesLeft / dCount - dValue / dCount)) * 100);
  return true;
}

// Windows that exist are kept, and one that could not be made is tried again at the next call. The
// answer is true either way.
bool CFileTransferDlg::ShowWindow() {
  ZelTrace("CFileTransferDlg::ShowWindow");
  const HWND hwndOwner = m_pOwner->GetOwnerWindow();
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CoCreateDialog();
  if (!m_pNotifyWnd) m_pNotifyWnd = CFileTransferNotifyWnd::Create(m_pOwner, hwndOwner);
  if (!m_hHiddenWnd) m_hHiddenWnd = FileTransfer_CreateWnd(m_pOwner);
  return true;
}

bool CFileTransferDlg::IsAborted() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return !m_pDialog || m_pDialog->HasUserCancelled();
}

void CFileTransferDlg::CloseWindows() {
  // Disarmed before it closes, so that its destruction does not call the owner while this window's
  // lock is held.
  if (m_pNotifyWnd) m_pNotifyWnd->DisarmAndClose();
  m_pNotifyWnd.reset();
  if (m_pDialog) m_pDialog->StopProgressDialog();
  // A null handle is ignored there, so CloseWindows may run again, as it does when the destructor
  // follows EndDialog.
  FileTransfer_CloseWnd(m_hHiddenWnd);
  m_hHiddenWnd = nullptr;
}

// nResult is only traced; it does not change how the windows close.
void CFileTransferDlg::EndDialog(int nResult) {
  ZelTrace("CFileTransferDlg::EndDialog %d", nResult);
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CloseWindows();
}

void CFileTransferDlg::SendCancel() {
  ZelTrace("CFileTransferDlg::SendCancel");
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CloseWindows();
}

HWND CFileTransferDlg::GetHiddenWindow() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_hHiddenWnd;
}

HWND CFileTransferDlg::GetNotifyWindow() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_pNotifyWnd ? m_pNotifyWnd->GetSafeHwnd() : nullptr;
}
