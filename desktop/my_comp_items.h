// The shell items of paired devices under My Computer: every remembered, authenticated device
// that offers OBEX File Transfer, OBEX Object Push or Imaging Responder gets a class of its own
// and an entry in the user's MyComputer\NameSpace key, kept in step with its services. For the
// package's installer and tray program; every line of progress goes to the trace callback.
#pragma once

#include "desktop/desktop_trace.h"

enum class ServiceCheck {
  ListingFailed,  // no radio, no record, or more services than the listing holds
  NoSupportedService,
  Supported,
};

inline constexpr DWORD kMaxListedServices = 32;

void ZelMyCompItemsInstallAllPaired(ZelMyCompTrace trace, BOOL bVdp);
void ZelMyCompItemsUpdate(ZelMyCompTrace trace);
void ZelMyCompItemsDeleteAll(ZelMyCompTrace trace);
void ZelMyCompItemsUninstallAll(ZelMyCompTrace trace);
void ZelMyCompItemsVirtDeviceInstalled(ZelMyCompTrace trace, ULONGLONG address);
// The 12 hex digits after the last '&' of a device instance path, when the last '_' follows
// 13 characters after it; 0 otherwise.
ULONGLONG ZelMyCompItemsGetAddrFromInstancePath(LPCSTR szInstancePath);

// pbVideo (optional) is set when a listed service is Video Source.
ServiceCheck IsServiceInstalled(ZelMyCompTrace trace, ULONGLONG address, BOOL* pbVideo);
// Removes the NameSpace entries of mapped classes: all with bAll, else those whose class is not
// registered or whose device has no supported service any more (a failed listing keeps it).
void DeleteDisabledMyCompItems(ZelMyCompTrace trace, BOOL bAll);
void CreateEnabledMyCompItems(ZelMyCompTrace trace);
// SHCNE_RMDIR then SHCNE_DELETE (deleted), or SHCNE_MKDIR then SHCNE_CREATE, for the My
// Computer item of the device's class.
void NotifyShell(ZelMyCompTrace trace, bool deleted, ULONGLONG address);
