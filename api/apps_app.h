// CZelAppsApp: the apps bridge's one application object per process: the lazily connected SDK
// object of the apps services, the application settings, the file browser's hooks, the user's
// locale data and the hidden window.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "api/apps_hooks.h"
#include "api/apps_window.h"
#include "config/app_service_settings.h"
#include "ftp/device_folder_mgr.h"
#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"

class CBtnCommandStateMgr;

namespace orvapiM {

inline constexpr size_t APPS_THOUSANDS_SEPARATOR_CHARS = 10;
inline constexpr UINT APPS_DEFAULT_ANSI_CODE_PAGE = 3;

class CZelAppsApp {
 public:
  CZelAppsApp() = default;
  virtual ~CZelAppsApp() = default;
  CZelAppsApp(const CZelAppsApp&) = delete;
  CZelAppsApp& operator=(const CZelAppsApp&) = delete;

  // Trace flag, application settings, locale data; the object stops exiting. Returns 1.
  virtual BOOL InitInstance();
  // Exiting again; releases the SDK object, the application settings and the folder
  // managers. Returns 1.
  virtual int ExitInstance();

  // The remote file browser's folder managers, one per device, owned here. A manager matches
  // an address when its first four bytes (as one 32-bit number) and its last two (as one
  // 16-bit number) are equal; the first added of several matches is found.
  CDeviceFolderMgr* FindFolderMgr(const BYTE* bdAddr);
  CDeviceFolderMgr* FindFolderMgrOfRoot(const CFolderItem* pRoot);
  // A manager with a new root item named szName, told to the shell when fNotify says so.
  CDeviceFolderMgr* AddFolderMgr(const BYTE* bdAddr, LPCWSTR szName, BOOL fNotify);
  // False when the manager is not in the list.
  bool RemoveFolderMgr(CDeviceFolderMgr* pMgr);
  void DeleteAllFolderMgrs();
  // Every manager's command queue drops its SDK object.
  void ClearAllOrvApi();
  // Every manager's command queue aborts and closes its connection, and its progress window
  // is ended and released.
  void TerminateAllFtp();
  // The first status line of the progress window of every manager with an open connection,
  // or of pCommandMgr's alone when given.
  void SetProgressStatus(const WString& strText, CBtnCommandStateMgr* pCommandMgr);
  bool IsAnyFtpConnected();

  // Created and connected on first use; kept even when the connection failed, so that its
  // later calls report the stack server's own errors.
  COrvAPI* GetOrvApi();
  void CloseOrvApi();

  // The entries of the Applications key; LAN access (0x1102) is followed by copies for NAP,
  // GN and PANU.
  void LoadAppConfigs();
  void ClearAppConfigs();
  // Appends the entries, which stay owned by the application object.
  void GetAppConfigs(std::vector<CBTAppCfg*>& configs) const;

  void CreateAppsWindow();
  HICON LoadAppsIcon(UINT id);

  void SetRefreshAppCb(PFN_APPS_REFRESH pfn) { m_pfnRefresh = pfn; }
  void SetFtpCloseAppCb(PFN_APPS_FTP_CLOSE pfn) { m_pfnFtpClose = pfn; }
  void SetFtpClosedAppCb(PFN_APPS_FTP_CLOSED pfn) { m_pfnFtpClosed = pfn; }
  void SetBrowseAppCb(PFN_APPS_BROWSE pfn) { m_pfnBrowse = pfn; }
  void SetItemCreatedAppCb(PFN_APPS_ITEM_CREATED pfn) { m_pfnItemCreated = pfn; }

  WString ThousandsSeparator() const;

  // The hooks are read on the file browser's threads.
  std::atomic<PFN_APPS_REFRESH> m_pfnRefresh{nullptr};
  std::atomic<PFN_APPS_FTP_CLOSE> m_pfnFtpClose{nullptr};
  std::atomic<PFN_APPS_FTP_CLOSED> m_pfnFtpClosed{nullptr};
  std::atomic<PFN_APPS_BROWSE> m_pfnBrowse{nullptr};
  std::atomic<PFN_APPS_ITEM_CREATED> m_pfnItemCreated{nullptr};

  HINSTANCE m_hInstance = nullptr;
  DWORD m_dwInitFlag = 0;
  // 1 from construction until InitInstance ends, 1 again from ExitInstance.
  std::atomic<DWORD> m_fExiting{1};
  UINT m_nAnsiCodePage = APPS_DEFAULT_ANSI_CODE_PAGE;
  UINT m_nTextCodePage = 1252;
  std::unique_ptr<CZelAppsWindow> m_pAppsWnd;

 private:
  void ReadLocale();

  // The managers as they are now, kept alive by the copy: a manager's own lock is taken only
  // after m_folderLock is left, since its queue takes m_folderLock (FindFolderMgr) under it.
  std::vector<std::shared_ptr<CDeviceFolderMgr>> FolderMgrsNow();

  // The file browser calls back into the list (FindFolderMgr) from inside list operations.
  std::recursive_mutex m_folderLock;
  // Shared: a manager removed while FolderMgrsNow's copy is in use is deleted when the copy ends.
  std::vector<std::shared_ptr<CDeviceFolderMgr>> m_arrFolderMgrs;
  mutable std::mutex m_lock;
  WCHAR m_szThousandsSeparator[APPS_THOUSANDS_SEPARATOR_CHARS + 1] = u",";
  std::unique_ptr<COrvAPI> m_pOrvApi;
  std::vector<std::unique_ptr<CBTAppCfg>> m_arrAppConfigs;
};

// The process's application object; it lives until the process ends.
CZelAppsApp& TheZelAppsApp();

}  // namespace orvapiM
