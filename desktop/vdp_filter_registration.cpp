// The video capture filter's registration.
#include "desktop/vdp_filter_registration.h"

#include <string>

#include "desktop/shell_item_keys.h"
#include "platform/base/last_error.h"
#include "platform/file/known_folders.h"
#include "platform/kernel/handle_table.h"
#include "platform/module/module.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"

namespace {

constexpr DWORD kInstallDirBytes = 520;

using PFN_DllRegister = HRESULT (*)();

// INSTALLDIR with a separator at its end; false when it cannot be read.
bool InstallFolder(std::u16string* folder) {
  WCHAR text[kInstallDirBytes / sizeof(WCHAR) + 1] = {};
  DWORD bytes = kInstallDirBytes;
  DWORD type = REG_NONE;
  if (SHGetValueW(HKEY_LOCAL_MACHINE, kInstallKey, kInstallDirValue, &type, text, &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || text[0] == 0)
    return false;
  *folder = text;
  if (folder->back() != u'\\' && folder->back() != u'/') *folder += u'\\';
  return true;
}

}  // namespace

bool IsVdpFilterRegistered() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kVdpFilterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void RegisterVdpFilter(BOOL bRegister, ZelMyCompTrace trace) {
  if (bRegister && IsVdpFilterRegistered()) return;
  std::u16string folder;
  if (!InstallFolder(&folder)) {
    ods(trace, "Registering VDP filter, couldn't find install folder");
    return;
  }
  const std::u16string path = folder + kVdpFilterDll;
  const HMODULE filter = LoadLibraryW(path.c_str());
  if (filter == nullptr) {
    ods(trace, "VDP filter: reg/unreg filter: LoadLibrary() failed: 0x%x\n", GetLastError());
  } else {
    auto entry = reinterpret_cast<PFN_DllRegister>(GetProcAddress(filter, bRegister ? "DllRegisterServer" : "DllUnregisterServer"));
    if (entry == nullptr)
      ods(trace, "VDP Filter reg/unreg filter: GetProcAddr() failed");
    else
      ods(trace, "VDP Filter Reg/Unreg returned 0x%x\n", entry());
    FreeLibrary(filter);
  }
  RegFilter32(bRegister, trace);
}

bool RegFilter32(BOOL bRegister, ZelMyCompTrace trace) {
  WCHAR windows[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, 0, windows))) {
    ods(trace, "Registering VDP filter, couldn't find windows folder");
    return false;
  }
  std::u16string folder;
  if (!InstallFolder(&folder)) {
    ods(trace, "Registering VDP filter, couldn't find install folder");
    return false;
  }
  // A quote in either folder would end the quoted path early and add arguments of its own.
  if (std::u16string_view(windows).find(u'"') != std::u16string_view::npos || folder.find(u'"') != std::u16string::npos) {
    ods(trace, "Registering VDP filter, a folder holds a quote");
    return false;
  }
  std::u16string line = u"\"" + std::u16string(windows) + u"\\syswow64\\regsvr32.exe\" -s ";
  if (!bRegister) line += u"-u ";
  line += u"\"" + folder + u"syswow64\\" + kVdpFilterDll + u"\"";
  if (line.size() > kRegFilterCommandChars) {
    ods(trace, "Register VDP filter: command line too long (%d characters)\n", static_cast<int>(line.size()));
    return false;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ods(trace, "Register VDP filter: CreateProcess failed. err=%d %ls\n", GetLastError(), line.c_str());
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
