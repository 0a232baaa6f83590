// The desktop's "My Bluetooth Places": the package's shortcut to its shell folder, opened
// directly or for a connection entry.
#pragma once

#include "platform/base/win_types.h"

namespace orvapiM {

inline constexpr UINT IDS_MY_BLUETOOTH_PLACES = 4001;
inline constexpr WCHAR BLUETOOTH_PLACES_FOLDER[] = u"::{6af09ec9-b429-11d4-a1fb-0090960218cb}";

// Opens INSTALLDIR + resource 4001 + ".lnk" ("explore" before Windows XP, "open" from it, no
// verb before Windows 2000); when the shell cannot, starts the Windows folder's explorer.exe on
// the package's shell folder (a tree view before Windows XP).
void OpenMyBluetoothPlaces();
// Marks the connection entry as opened through its shortcut, then opens the places.
void OpenConnectionShortcut(LPCWSTR szName);

}  // namespace orvapiM
