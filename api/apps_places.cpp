// The places shortcut through the shell, and explorer as the fallback, both by full path.
#include "api/apps_places.h"

#include "api/apps_resources.h"
#include "api/apps_trace.h"
#include "config/connection_settings.h"
#include "config/install_settings.h"
#include "core/bt_utils.h"
#include "platform/base/win_error.h"
#include "platform/file/known_folders.h"
#include "platform/shell/shell_execute.h"

namespace orvapiM {
namespace {

// Opens the places folder through the installed shortcut and falls back to explorer when that
// fails. Both ways depend on the platform, which is read once and passed down. ShellExecuteW
// reports success with a value above 32, hence this limit.
constexpr INT_PTR kShellFailed = 32;

LPCWSTR VerbFor(PLATFORM_TYPE platform) {
  if (platform >= PLATFORM_WINXP) return u"open";
  return platform == PLATFORM_WIN2000 ? u"explore" : nullptr;
}

void StartExplorer(PLATFORM_TYPE platform) {
  WCHAR windows[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  // A result of MAX_PATH or more is the size the buffer would have needed, not a length written,
  // so the path cannot be used.
  if (n == 0 || n >= static_cast<UINT>(MAX_PATH)) return;
  // From the Windows folder, never by the bare name a search would resolve.
  const WString explorer = WString(windows, n) + u"\\explorer.exe";
  const WString arguments = (platform >= PLATFORM_WINXP ? WString(u",") : WString(u"/e,")) + BLUETOOTH_PLACES_FOLDER;
  if (!CBtUtils::RunExeAndWait(explorer.c_str(), arguments.c_str(), 0, nullptr))
    AppsTrace(u"OpenMyBluetoothPlaces: explorer could not be started");
}

}  // namespace

void OpenMyBluetoothPlaces() {
  const PLATFORM_TYPE platform = CBtUtils::GetPlatformType();
  CBTInstallCfg install;
  // Starting at 0 counts as failure, so an unreadable or empty install folder leads straight to
  // explorer.
  INT_PTR result = 0;
  if (install.Read() == ERROR_SUCCESS && install.m_szInstallDir[0] != u'\0') {
    // No separator is added, so the stored folder has to end with a backslash.
    const WString shortcut = WString(install.m_szInstallDir) + AppsResourceString(IDS_MY_BLUETOOTH_PLACES) + u".lnk";
    result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, VerbFor(platform), shortcut.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  }
  if (result <= kShellFailed) StartExplorer(platform);
}

void OpenConnectionShortcut(LPCWSTR szName) {
  CBTConnectionInfoCfg entry(szName);
  // An entry that cannot be read is not written back, but the places are opened all the same.
  if (entry.Read() == ERROR_SUCCESS) {
    entry.m_dwFlags = 1;
    entry.Save();
  }
  OpenMyBluetoothPlaces();
}

}  // namespace orvapiM
