// The scanner-driver question through the installer libraries of the installation folder.
#include "api/apps_services_wia.h"

#include "core/bt_utils.h"
#include "core/package_library_path.h"
#include "core/rez_utils.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/text/format.h"

// Picks the way to ask by platform, relying on the order of the PLATFORM_TYPE values. Below
// PLATFORM_WINME it refuses; from there up to PLATFORM_WIN2000 it runs a library command and waits
// without a time limit; later platforms load a library and call its export directly. A 0 can be a
// plain no or a failure, such as a library that did not load or a missing export.
DWORD ZELAPPS_IsWiaInstalled(const BD_ADDR bda) {
  CBtRezUtils rez;
  if (bda == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const PLATFORM_TYPE platform = CBtUtils::GetPlatformType();
  if (platform < PLATFORM_WINME) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
  }
  if (platform < PLATFORM_WIN2000) {
    // Each byte becomes two hex digits, so 0x0A is written as 0a.
    const WString command = zel::text::FormatW(u"RunWIAIsInstalled %02x:%02x:%02x:%02x:%02x:%02x", bda[0], bda[1],
                                               bda[2], bda[3], bda[4], bda[5]);
    const PackageLibraryPath library = FindPackageLibrary(APPS_MODEM_SETUP_LIBRARY, PackageFolder::InstallDir);
    return CBtUtils::RunDLLCommandAndWait(command.c_str(), library.path.c_str(), INFINITE, FALSE);
  }
  const PackageLibraryPath library = FindPackageLibrary(APPS_WIA_INSTALLER_LIBRARY, PackageFolder::InstallDir);
  HMODULE module = LoadLibraryW(library.path.c_str());
  if (module == nullptr) return 0;
  DWORD answer = 0;
  if (auto isInstalled = reinterpret_cast<PFN_YAXO_IS_INSTALLED>(GetProcAddress(module, APPS_WIA_INSTALLED_EXPORT)))
    answer = isInstalled(bda, 1);
  // The answer's last error is the caller's; unloading must not replace it.
  const DWORD error = GetLastError();
  FreeLibrary(module);
  SetLastError(error);
  return answer;
}
