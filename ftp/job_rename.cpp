// The rename job: only an empty folder gets a new name, by deleting it and creating a folder
// of the new name in its parent, with the progress bar stepping 20, 40, 60 and 80 percent.
#include "core/lock.h"
#include "core/res_string.h"
#include "core/rez_utils.h"
#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/connection_commands.h"
#include "ftp/delete_command.h"
#include "ftp/file_transfer_dlg.h"
#include "ftp/folder_item.h"
#include "ftp/increment_dlg_command.h"
#include "ftp/new_folder_command.h"
#include "ftp/remote_name.h"
#include "platform/text/case_fold.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace {
inline constexpr UINT IDS_FTP_RENAME_TITLE = 11123;
inline constexpr UINT IDS_FTP_RENAMING = 11066;  // the old display name, the new name
inline constexpr UINT IDS_FTP_RENAME_NOT_EMPTY = 11254;
inline constexpr UINT IDS_FTP_RENAME_CAPTION = 11255;
inline constexpr UINT IDS_FTP_RENAME_NOT_FOLDER = 11296;
inline constexpr UINT IDS_FTP_RENAME_BAD_CHARS = 11297;
inline constexpr UINT IDS_FTP_RENAME_EXISTS = 11298;
inline constexpr DWORD kRenameSteps = 5;
constexpr std::u16string_view kBadNameChars = u"\\/:*?\"<>|";

// The entry holds the manager's lock; the box is shown without it.
void ShowRenameError(CBtnCommandStateMgr& mgr, const WString& text) {
  const WString caption = LoadResourceString(IDS_FTP_RENAME_CAPTION, nullptr);
  mgr.ShowUnlocked([&] {
    return static_cast<DWORD>(MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR));
  });
}
}  // namespace

bool CBtnCommandStateMgr::ExecuteRenameCmd(CFolderItem* pFolder, const WString& newName) {
  if (pFolder == nullptr) return false;
  WString name = newName;
  while (!name.empty() && name.back() == u'.') name.pop_back();
  if (name.empty()) return false;
  cLock lock(&m_cs);
  lock.Lock();
  CBtRezUtils rez;
  if (!pFolder->IsFolder()) {
    ShowRenameError(*this, LoadResourceString(IDS_FTP_RENAME_NOT_FOLDER, nullptr));
    return false;
  }
  if (pFolder->GetChildCount() > 0) {
    ShowRenameError(*this, LoadResourceString(IDS_FTP_RENAME_NOT_EMPTY, nullptr));
    return false;
  }
  // Control characters and names of dots and blanks only are refused the same way: the new
  // name goes to the device and into the tree as one path component.
  if (name.find_first_of(kBadNameChars) != WString::npos || !IsSafeRemoteName(name)) {
    ShowRenameError(*this, LoadResourceString(IDS_FTP_RENAME_BAD_CHARS, nullptr) + WString(23, u' ') + WString(kBadNameChars));
    return false;
  }
  const WString oldName = pFolder->GetDisplayName();
  if (zel::text::EqualsNoCase(name, oldName)) return false;
  CFolderItem* pParent = pFolder->GetParent();
  if (pParent == nullptr) return false;
  if (pParent->FindChildByName(name)) {
    ShowRenameError(*this, LoadResourceString(IDS_FTP_RENAME_EXISTS, nullptr));
    return false;
  }
  ClearCommands();
  SetCurrentAppState(eRename);
  AddCommand(new CBtnFtpOpen(pParent));
  AddCommand(new CBtnIncrementDlgCmd(kRenameSteps, 4));
  AddCommand(new CBtnChangeFolder(pParent, false));
  AddCommand(new CBtnIncrementDlgCmd(kRenameSteps, 3));
  AddCommand(new CBtnDeleteFileFolder(pFolder, false, false));
  AddCommand(new CBtnIncrementDlgCmd(kRenameSteps, 2));
  AddCommand(new CBtnNewFolder(pParent, name, true));
  AddCommand(new CBtnIncrementDlgCmd(kRenameSteps, 1));
  AddRelistCommand(pParent);
  AddCommand(new CBtnFtpClose(pParent, false));
  const bool fStarted = StartExecute();
  ZelTrace("CBtnCommandStateMgr::ExecuteRenameCmd started=%d", fStarted ? 1 : 0);
  if (!fStarted) return false;
  std::shared_ptr<CFileTransferDlg> pDlg = OpenJobProgressDlg(LoadResourceString(IDS_FTP_RENAME_TITLE, nullptr));
  pDlg->AnimateSearch();
  pDlg->SetStatus1(LoadResourceString(IDS_FTP_PLEASE_WAIT, nullptr));
  const WString format = LoadResourceString(IDS_FTP_RENAMING, nullptr);
  pDlg->SetStatus2(zel::text::FormatW(format.c_str(), oldName.c_str(), name.c_str()));
  return true;
}
