// The keep-both copy of a send: the first free "name(n).ext" of the remote folder, copied into
// the user's private temporary folder "zelcopy" so that the device receives it under that name.
#include "core/trace.h"
#include "ftp/file_put.h"
#include "ftp/folder_item.h"
#include "platform/base/win_error.h"
#include "platform/file/crt_path.h"
#include "platform/file/disk_space.h"
#include "platform/file/file_attributes.h"
#include "platform/file/file_ops.h"
#include "platform/file/known_folders.h"
#include "platform/file/private_folder.h"
#include "platform/kernel/handle_table.h"
#include "platform/text/format.h"

namespace {

// The first "title(n)ext" (n from 1 to FTP_PUT_MAX_DUPLICATE) that no child of the folder has;
// empty when all are taken, so that an existing remote file is never chosen.
WString FreeDuplicateName(CFolderItem* pFolder, const WString& remoteName) {
  WCHAR szTitle[_MAX_FNAME] = {};
  WCHAR szExt[_MAX_EXT] = {};
  if (_wsplitpath_s(remoteName.c_str(), nullptr, 0, nullptr, 0, szTitle, _MAX_FNAME, szExt, _MAX_EXT) != 0) return {};
  for (UINT n = 1; n <= FTP_PUT_MAX_DUPLICATE; ++n) {
    WString name = zel::text::FormatW(u"%s(%d)%s", szTitle, n, szExt);
    if (!pFolder->FindChildByName(name)) return name;
  }
  return {};
}

// The private copy folder: "zelcopy\" in the temporary folder, or "zelcopyN\" when that one
// holds an old copy of the name that cannot be deleted (or is not private to this user).
WString CopyFolderFor(const WString& newName) {
  WCHAR szTemp[MAX_PATH + 1] = {};
  const DWORD cchTemp = GetTempPathW(MAX_PATH + 1, szTemp);
  if (cchTemp == 0 || cchTemp > MAX_PATH) {
    ZelTrace("FtpPutFile GetTempPathW is failed 0x%x", GetLastError());
    return {};
  }
  const WString base = WString(szTemp) + u"zelcopy";
  for (UINT n = 0; n <= FTP_PUT_MAX_DUPLICATE; ++n) {
    const WString folder = (n == 0 ? base : base + zel::text::FormatW(u"%u", n)) + u"\\";
    if (const DWORD dwError = zel::file::CreatePrivateFolder(folder.c_str()); dwError != ERROR_SUCCESS) {
      ZelTrace("FtpPutFile copy folder %ls refused 0x%x", folder.c_str(), dwError);
      continue;
    }
    const WString old = folder + newName;
    if (GetFileAttributesW(old.c_str()) == INVALID_FILE_ATTRIBUTES || DeleteFileW(old.c_str())) return folder;
    ZelTrace("FtpPutFile DeleteFile(%ls) is failed 0x%x", old.c_str(), GetLastError());
  }
  return {};
}

}  // namespace

void CBtnFilePut::PrepareDuplicate(CFolderItem* pFolder, const WString& remoteName, WString* pNewName,
                                   WString* pCopyPath) {
  pNewName->clear();
  pCopyPath->clear();
  const WString newName = FreeDuplicateName(pFolder, remoteName);
  if (newName.empty()) {
    ZelTrace("FtpPutFile no free name for a copy of %ls", remoteName.c_str());
    return;
  }
  ULONGLONG ullSize = 0;
  if (!QueryLocalFileSize(m_localPath, &ullSize)) {
    ZelTrace("FtpPutFile _GetFileSize is failed 0x%x", GetLastError());
    return;
  }
  const WString folder = CopyFolderFor(newName);
  if (folder.empty()) return;
  ULARGE_INTEGER free{};
  if (GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr) && free.QuadPart <= ullSize) {
    ZelTrace("FtpPutFile free mem isn't enough to create duplicate 0x%x", ERROR_DISK_FULL);
    return;
  }
  *pNewName = newName;
  *pCopyPath = folder + newName;
}

bool CBtnFilePut::MakeDuplicate(const WString& copyPath) {
  if (copyPath.empty() || !CopyFileW(m_localPath.c_str(), copyPath.c_str(), FALSE)) {
    ZelTrace("FtpPutFile free mem isn't enough to create duplicate 0x%x", GetLastError());
    return false;
  }
  m_duplicatePath = copyPath;
  m_localPath = copyPath;
  return true;
}
