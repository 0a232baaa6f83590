// What the command queue reaches in the apps bridge (the layer above it): its hooks, error
// texts and message boxes, resource strings, and its device-services lookup with the SDK
// object behind it. The bridge installs its implementation at start-up.
#pragma once

#include "package/sdk/orv_api.h"
#include "platform/shell/shell_types.h"
#include "platform/base/win_error.h"
#include "platform/base/win_types.h"

class CFolderItem;

class IFtpAppsBridge {
 public:
  // Hooks: each does nothing when the bridge has none set.
  virtual void CallRefreshHook() = 0;
  virtual void CallCloseHook() = 0;
  virtual void CallClosedHook(const BYTE* bdAddr) = 0;
  virtual void CallBrowseHook(LPCITEMIDLIST pidl) = 0;
  virtual WString GetAppsErrorText(DWORD dwCode) = 0;
  virtual WString LoadResString(UINT nId) = 0;
  virtual void BtMessageBox(HWND hwndParent, const WString& text) = 0;
  // The services the device is known to have (at most dwMax records).
  virtual OrvRc GapGetAvailableServices(const BYTE* bdAddr, DWORD* pdwCount, DWORD dwMax,
                                        tBT_SERVICE_INFO* pServices) = 0;
  // Drops the bridge's own SDK object (its connection broke); the next lookup makes a new one.
  virtual void CloseOrvApi() = 0;
  // The folder that receives the local copies of remote files to open, print or mail; empty
  // when the bridge has none.
  virtual WString GetLocalCopyFolder() { return WString(); }
  // Runs the command of the file's context menu named by verb ("print") for hwndOwner; the
  // shell's result, E_NOTIMPL when the bridge has no shell.
  virtual HRESULT InvokeShellVerb(LPCWSTR pszPath, LPCWSTR pszVerb, HWND hwndOwner) {
    (void)pszPath, (void)pszVerb, (void)hwndOwner;
    return E_NOTIMPL;
  }

 protected:
  ~IFtpAppsBridge() = default;
};

// NULL (the default): no hooks, no message boxes, and every services lookup fails with
// ORV_ERROR_NOT_CONNECTED. Thread-safe.
void SetFtpAppsBridge(IFtpAppsBridge* pBridge);
IFtpAppsBridge* GetFtpAppsBridge();
