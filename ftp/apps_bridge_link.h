// What the folder tree reaches in the apps bridge (the layer above it): the list of device
// folder managers, the item-created hook, the device-up and exiting states, the locale's
// thousands separator and the apps trace. The bridge installs its implementation at start-up.
#pragma once

#include <cstdarg>

#include "platform/base/win_types.h"

class CDeviceFolderMgr;
class CFolderItem;

class IFolderAppsBridge {
 public:
  // The first manager of the list whose address matches bdAddr (six bytes), or NULL.
  virtual CDeviceFolderMgr* FindFolderMgr(const BYTE* bdAddr) = 0;
  // The first manager of the list whose root item is pRoot, or NULL.
  virtual CDeviceFolderMgr* FindFolderMgrOfRoot(const CFolderItem* pRoot) = 0;
  // The item-created hook with (item, notify) when the hook is set; its result, 0 otherwise.
  virtual int CallItemCreatedHook(CFolderItem* pItem, BOOL fNotify) = 0;
  virtual BOOL IsDeviceUp() = 0;
  // The application object's exiting flag: shell notifications are suppressed while it is set.
  virtual BOOL IsExiting() = 0;
  virtual WString GetThousandsSeparator() = 0;
  // The apps-layer print (wide printf-style format).
  virtual void AppsTraceV(LPCWSTR format, va_list args) = 0;

 protected:
  ~IFolderAppsBridge() = default;
};

// NULL (the default) stands for a bridge that is not started: no managers, no hook, device
// down, not exiting, "," as separator, no trace. Thread-safe.
void SetFolderAppsBridge(IFolderAppsBridge* pBridge);
IFolderAppsBridge* GetFolderAppsBridge();

// The apps trace through the installed bridge; nothing without one.
void FolderAppsTrace(LPCWSTR format, ...);
// The bridge's separator, or "," without a bridge.
WString FolderThousandsSeparator();
