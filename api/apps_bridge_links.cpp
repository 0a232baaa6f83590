// One object serves both of the file browser's views of the bridge; it lives for the process.
#include "api/apps_bridge_links.h"

#include "api/apps_app.h"
#include "api/apps_error_text.h"
#include "api/apps_resources.h"
#include "api/apps_services_list.h"
#include "api/apps_shell.h"
#include "api/apps_trace.h"
#include "api/apps_utilities.h"
#include "api/zel_apps.h"
#include "ftp/apps_bridge_link.h"
#include "ftp/command_state_mgr.h"
#include "ftp/ftp_apps_link.h"
#include "platform/ui/message_box.h"

namespace orvapiM {
namespace {

// Forwards the folder tree's and command queue's requests to the application object and to the
// bridge's free functions, keeping no state of its own. Hooks are fetched from the application
// object at each call, so a change takes effect at once, and an unset hook is skipped.
// InstallFileBrowserLinks must have run before the file browser can reach the bridge through its
// two slots.
class FileBrowserLinks : public IFolderAppsBridge, public IFtpAppsBridge {
 public:
  // ---- The folder tree's view.
  CDeviceFolderMgr* FindFolderMgr(const BYTE* bdAddr) override { return TheZelAppsApp().FindFolderMgr(bdAddr); }
  CDeviceFolderMgr* FindFolderMgrOfRoot(const CFolderItem* pRoot) override {
    return TheZelAppsApp().FindFolderMgrOfRoot(pRoot);
  }
  int CallItemCreatedHook(CFolderItem* pItem, BOOL fNotify) override {
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // resets the hook in between. Without a hook the result is 0.
    const PFN_APPS_ITEM_CREATED hook = TheZelAppsApp().m_pfnItemCreated.load();
    return hook != nullptr ? hook(pItem, fNotify) : 0;
  }
  // The namespace qualifier is needed: the bare name would find this member and call itself
  // without end. The same holds for the other members that share a name with a free function.
  BOOL IsDeviceUp() override { return orvapiM::IsDeviceUp(); }
  BOOL IsExiting() override { return TheZelAppsApp().m_fExiting.load() != 0 ? TRUE : FALSE; }
  WString GetThousandsSeparator() override { return TheZelAppsApp().ThousandsSeparator(); }
  void AppsTraceV(LPCWSTR format, va_list args) override { orvapiM::AppsTraceV(format, args); }

  // ---- The command queue's view.
  void CallRefreshHook() override {
    if (const PFN_APPS_REFRESH hook = TheZelAppsApp().m_pfnRefresh.load()) hook();
  }
  void CallCloseHook() override {
    if (const PFN_APPS_FTP_CLOSE hook = TheZelAppsApp().m_pfnFtpClose.load()) hook();
  }
  void CallClosedHook(const BYTE* bdAddr) override {
    if (const PFN_APPS_FTP_CLOSED hook = TheZelAppsApp().m_pfnFtpClosed.load()) hook(bdAddr);
  }
  void CallBrowseHook(LPCITEMIDLIST pidl) override {
    if (const PFN_APPS_BROWSE hook = TheZelAppsApp().m_pfnBrowse.load()) hook(pidl);
  }
  WString GetAppsErrorText(DWORD dwCode) override {
    WString text;
    orvapiM::GetAppsErrorText(text, dwCode);
    return text;
  }
  WString LoadResString(UINT nId) override { return AppsResourceString(nId); }
  // The parent window and the text change places between the two signatures.
  void BtMessageBox(HWND hwndParent, const WString& text) override { ZELAPPS_BtMessageBox(text, hwndParent, MB_OK); }
  OrvRc GapGetAvailableServices(const BYTE* bdAddr, DWORD* pdwCount, DWORD dwMax,
                                tBT_SERVICE_INFO* pServices) override {
    return ZELAPPS_GapGetAvailableServices(bdAddr, pdwCount, dwMax, pServices, FALSE, FALSE);
  }
  void CloseOrvApi() override { TheZelAppsApp().CloseOrvApi(); }
  WString GetLocalCopyFolder() override { return orvapiM::GetLocalCopyFolder(); }
  HRESULT InvokeShellVerb(LPCWSTR pszPath, LPCWSTR pszVerb, HWND hwndOwner) override {
    return orvapiM::InvokeShellVerb(pszPath, pszVerb, TRUE, hwndOwner);
  }
};

}  // namespace

void InstallFileBrowserLinks() {
  // A function-local static is built on the first call only, so repeated calls install the same
  // address, and both slots point at one object through its two base classes.
  static FileBrowserLinks links;
  SetFolderAppsBridge(&links);
  SetFtpAppsBridge(&links);
  CBtnCommandStateMgr::InstallFactory();
}

}  // namespace orvapiM
