// CZelDevClsids: the shell item classes of paired devices. Each device gets a class id once
// (remembered under HKCR CLSID\{B4809678-...} as "%012I64x" = class text), and its class is
// registered with the package's namespace extension as in-process server.
#pragma once

#include "desktop/addr_guid_map.h"
#include "desktop/desktop_trace.h"

class CZelDevClsids {
 public:
  explicit CZelDevClsids(ZelMyCompTrace trace);  // loads the map (init)

  // The remembered classes, each with whether its class key exists.
  void init();
  // Makes sure the device has a class id and that the class is registered.
  bool add(ULONGLONG address);
  bool install(ULONGLONG address, const GUID& clsid);
  bool AddBtShellFolderRegistration(LPCWSTR szClsid, DWORD dwAttributes, int nIconId, ULONGLONG address,
                                    LPCWSTR szName);
  bool uninstall(const GUID& clsid);
  // Only for an entry whose class is present.
  bool uninstall(ULONGLONG address);
  // Every present class; their flags are cleared first.
  void uninstallAll();

  CZelAddrGuidMap m_devices;

 private:
  ZelMyCompTrace m_trace;
};

// The icon id the trace names for a class of device (the item's icon comes from the device's
// icon location).
int ShellItemIconId(ULONG classOfDevice);
