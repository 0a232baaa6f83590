// The apps bridge's flat entry points: start-up, the file browser's hooks, the two message
// boxes of the bridge, and the callback guard.
#pragma once

#include "api/apps_hooks.h"
#include "ftp/device_folder_mgr.h"
#include "platform/base/win_types.h"

class CBtnCommandStateMgr;

namespace orvapiM {

inline constexpr UINT IDS_APPS_MESSAGE_BOX_CAPTION = 4001;
inline constexpr UINT IDS_AUTO_CONFIG_CAPTION = 9004;
inline constexpr UINT IDS_AUTO_CONFIG_MESSAGE = 15400;
inline constexpr UINT IDS_AUTO_CONFIG_CHECK_TEXT = 15401;
inline constexpr DWORD AUTO_CONFIG_MESSAGE_BYTES = 2080;
inline constexpr DWORD AUTO_CONFIG_TEXT_CHARS = 260;

// Stores the instance handle and flag, starts the application object and makes its hidden
// window on the calling thread.
void ZELAPPS_Init(HINSTANCE hInstance, DWORD dwFlag);
void ZELAPPS_SetRefreshAppCb(PFN_APPS_REFRESH pfn);
void ZELAPPS_SetFtpCloseAppCb(PFN_APPS_FTP_CLOSE pfn);
void ZELAPPS_SetFtpClosedAppCb(PFN_APPS_FTP_CLOSED pfn);
void ZELAPPS_SetBrowseAppCb(PFN_APPS_BROWSE pfn);
void ZELAPPS_SetItemCreatedAppCb(PFN_APPS_ITEM_CREATED pfn);
// The folder managers of the application object (six-byte addresses, most significant first).
CDeviceFolderMgr* ZELAPPS_FindFolderMgr(const BYTE* bdAddr);
CDeviceFolderMgr* ZELAPPS_AddFolderMgr(const BYTE* bdAddr, LPCWSTR szDeviceName, BOOL fNotify);
// True when a manager of the address was found (and deleted).
BOOL ZELAPPS_RemoveFolderMgr(const BYTE* bdAddr);
void ZELAPPS_ClearAllOrvApi();
void ZELAPPS_DeleteAllFolderMgrs();
void ZELAPPS_TerminateAllFtp();
// The first status line of the progress windows of the open connections (only pCommandMgr's
// when given).
void ZELAPPS_SetProgressStatus(const WString& strText, CBtnCommandStateMgr* pCommandMgr);
BOOL ZELAPPS_IsAnyFtpConnected();
// Asks whether the automatic Internet connection is to be left off. *pdwResult (when given)
// is 1 when the user left the check box checked, else 0. Returns 1.
DWORD ZELAPPS_AskAboutAutoConfiguration(HWND hWndOwner, DWORD* pdwResult);
// A message box under the bridge's caption, with the warning icon unless the type asks for
// the information or stop icon. 0, showing nothing, while the radio is down.
int ZELAPPS_BtMessageBox(const WString& strText, HWND hWndOwner, UINT uType);
// The message-box type ZELAPPS_BtMessageBox shows for the caller's type.
UINT AppsMessageBoxType(UINT uType);
void ZelAppsHandleCallback();

}  // namespace orvapiM
