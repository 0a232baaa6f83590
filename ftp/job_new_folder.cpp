// The new-folder job: open, change to the parent, create the folder and come back, re-list
// the parent and close, with the progress bar stepping 25, 50 and 75 percent; then, when the
// user asked for it, browse the new folder.
#include "core/lock.h"
#include "core/res_string.h"
#include "core/rez_utils.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "ftp/increment_dlg_command.h"
#include "ftp/new_folder_command.h"
#include "ftp/remote_name.h"
#include "platform/registry/registry.h"
#include "platform/text/format.h"

namespace {

inline constexpr UINT IDS_FTP_NEW_FOLDER_TITLE = 11122;
inline constexpr UINT IDS_FTP_CREATING_FOLDER = 11065;  // "%s": the new name
// The total for the progress steps. Position 3 gives (1 - 3/4) x 100 = 25 percent.
inline constexpr DWORD kNewFolderSteps = 4;

// HKCU "Software\Veltrix\BTConfig\General" "ChangeToNewFolder": a DWORD that is not 0.
bool ChangeToNewFolder() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\General", 0, KEY_READ | KEY_WRITE, &hKey) !=
      ERROR_SUCCESS)
    return false;
  DWORD dwType = 0;
  DWORD dwValue = 0;
  DWORD cbValue = sizeof dwValue;
  const LSTATUS status =
      RegQueryValueExW(hKey, u"ChangeToNewFolder", nullptr, &dwType, reinterpret_cast<LPBYTE>(&dwValue), &cbValue);
  RegCloseKey(hKey);
  // A value of another type or size counts as off, as does a missing key or value.
  return status == ERROR_SUCCESS && dwType == REG_DWORD && cbValue == sizeof dwValue && dwValue != 0;
}

}  // namespace

bool CBtnCommandStateMgr::ExecuteNewFolderCmd(CFolderItem* pParent, const WString& name) {
  // Refused before the queue is touched, so a bad name leaves a running job alone.
  if (pParent == nullptr || !IsSafeRemoteName(name)) return false;
  cLock lock(&m_cs);
  lock.Lock();
  CBtRezUtils rez;
  // Drops whatever was still queued; the steps below run in the order they are added.
  ClearCommands();
  SetCurrentAppState(eNewFolder);
  AddCommand(new CBtnFtpOpen(pParent));
  AddCommand(new CBtnIncrementDlgCmd(kNewFolderSteps, 3));
  AddCommand(new CBtnChangeFolder(pParent, false));
  AddCommand(new CBtnIncrementDlgCmd(kNewFolderSteps, 2));
  AddCommand(new CBtnNewFolder(pParent, name, true));
  AddCommand(new CBtnIncrementDlgCmd(kNewFolderSteps, 1));
  // Adds nothing when the parent's listing is cached at this moment.
  AddRelistCommand(pParent);
  AddCommand(new CBtnFtpClose(pParent, false));
  // Queued after the close, so browsing starts only once the job is done with the connection. The
  // setting is read anew for each job.
  if (ChangeToNewFolder()) AddCommand(new CBtnBrowseFolder(pParent, name));
  const bool fStarted = StartExecute();
  ZelTrace("CBtnCommandStateMgr::ExecuteNewFolderCmd started=%d", fStarted ? 1 : 0);
  // No window is opened for a job that did not start. Otherwise it is set up with the lock still
  // held, so an open response on another thread waits and the progress steps after it find the
  // window.
  if (!fStarted) return false;
  std::shared_ptr<CFileTransferDlg> pDlg =
      OpenJobProgressDlg(LoadResourceString(IDS_FTP_NEW_FOLDER_TITLE, u"Creating New Folder"));
  pDlg->AnimateSearch();
  pDlg->SetFileCount(kNewFolderSteps);
  // Position equal to the total is 0 percent: (1 - 4/4) x 100.
  pDlg->SetProgressStatus(kNewFolderSteps);
  pDlg->SetStatus1(LoadResourceString(IDS_FTP_PLEASE_WAIT, nullptr));
  const WString format = LoadResourceString(IDS_FTP_CREATING_FOLDER, u"Creating folder %s");
  pDlg->SetStatus2(zel::text::FormatW(format.c_str(), name.c_str()));
  return true;
}
