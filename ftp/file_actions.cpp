// CBtnFileOpen, CBtnFileEmail and CBtnFilePrint: each hands the local copy to the shell, then
// runs the next command. A failure is shown and becomes the job's result.
#include "ftp/file_actions.h"

#include "core/trace.h"
#include "ftp/command_state_mgr.h"
#include "ftp/file_get_local_path.h"
#include "ftp/folder_item.h"
#include "ftp/ftp_apps_link.h"
#include "platform/base/last_error.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/shell_execute_ex.h"
#include "platform/text/utf.h"

namespace {
// The default verb for the file; no SEE_MASK_DOENVSUBST: a "%NAME%" in a device's file name
// stays as it is.
DWORD ShellOpen(HWND hwnd, const WString& file) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST;
  info.hwnd = hwnd;
  info.lpFile = file.c_str();
  info.nShow = SW_SHOW;
  return ShellExecuteExW(&info) ? ERROR_SUCCESS : GetLastError();
}

// Runs the action on the local copy; the queue goes on either way.
bool RunAction(CBtnFtpCommand& command, DWORD (*pfnAction)(CBtnCommandStateMgr*, const WString&)) {
  CBtnCommandStateMgr* pMgr = command.GetManager();
  WString path;
  const DWORD dwResult = GetLocalCopyPath(command.GetTarget(), &path) ? pfnAction(pMgr, path) : ERROR_INVALID_NAME;
  if (dwResult != ERROR_SUCCESS) {
    ZelTrace("file action failed 0x%x", dwResult);
    if (!pMgr->ShowItemError(command.GetTarget(), dwResult)) return false;  // the job ended meanwhile
  }
  return pMgr->ExecuteNext();
}
}  // namespace

BOOL GetLocalCopyPath(CFolderItem* pFile, WString* pPath) {
  IFtpAppsBridge* pBridge = GetFtpAppsBridge();
  const WString folder = pBridge ? pBridge->GetLocalCopyFolder() : WString();
  return pFile && !folder.empty() && MakeLocalItemPath(folder, pFile->GetDisplayName(), pPath);
}

WString MakeMailtoWithAttachment(const WString& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  WString url = u"mailto:?attach=";
  for (unsigned char c : zel::text::Utf16ToUtf8(path)) {
    const bool fPlain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '_' || c == '~' || c == '\\' || c == ':';
    if (fPlain) {
      url += static_cast<WCHAR>(c);
    } else {
      url += u'%';
      url += static_cast<WCHAR>(kHex[c >> 4]);
      url += static_cast<WCHAR>(kHex[c & 0xF]);
    }
  }
  return url;
}

bool CBtnFileOpen::Execute() {
  return RunAction(*this, [](CBtnCommandStateMgr* pMgr, const WString& path) {
    return ShellOpen(pMgr->GetOwnerWindow(), path);
  });
}

bool CBtnFileEmail::Execute() {
  // A new mail of the default mail program with the fetched file attached.
  return RunAction(*this, [](CBtnCommandStateMgr* pMgr, const WString& path) {
    return ShellOpen(pMgr->GetOwnerWindow(), MakeMailtoWithAttachment(path));
  });
}

bool CBtnFilePrint::Execute() {
  return RunAction(*this, [](CBtnCommandStateMgr* pMgr, const WString& path) -> DWORD {
    IFtpAppsBridge* pBridge = GetFtpAppsBridge();
    const HRESULT hr = pBridge ? pBridge->InvokeShellVerb(path.c_str(), u"print", pMgr->GetOwnerWindow()) : E_NOTIMPL;
    return hr == S_OK ? ERROR_SUCCESS : static_cast<DWORD>(hr);
  });
}
