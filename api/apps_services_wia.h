// Whether the scanner driver of a device is installed, as the package's installer libraries
// answer it.
#pragma once

#include "package/sdk/orv_api.h"
#include "platform/base/win_types.h"

inline constexpr WCHAR APPS_MODEM_SETUP_LIBRARY[] = u"zelmodemsetup.dll";
inline constexpr WCHAR APPS_WIA_INSTALLER_LIBRARY[] = u"yaxo_ins.dll";
inline constexpr char APPS_WIA_INSTALLED_EXPORT[] = "YAXO_IsInstalledZELIA";
// The installer library's question: the device address and 1; non-zero when installed.
using PFN_YAXO_IS_INSTALLED = DWORD (*)(const BYTE* pbAddress, DWORD dwFlags);

// Windows 95 and 98: 0 with last error ERROR_CALL_NOT_IMPLEMENTED. Windows Me and NT 4: whether
// the modem-setup library's "RunWIAIsInstalled" command ran. Later: the installer library's
// answer, with the last error it left; 0 when the library or its export is missing.
DWORD ZELAPPS_IsWiaInstalled(const BD_ADDR bda);
