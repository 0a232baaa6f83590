// The radio-support library named by the BTHPORT service's "Radio Support" key, with the
// exports "IsBluetoothRadioEnabled" and "BluetoothEnableRadio" (both answer 0 on success).
#include "orvapiM/zel_rsupport_dll.h"

#include "config/settings_base.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"

namespace orvapiM {
namespace {

// Finds the library's name in the registry once, at construction, and keeps the module loaded for
// the object's lifetime. The members look up their export on each call and turn its 0 into true.
// If the key, the value or the library is missing, m_hMod stays unset and calls report that there
// is no answer.
constexpr WCHAR kRadioSupportKey[] = u"SYSTEM\\CurrentControlSet\\Services\\BTHPORT\\Parameters\\Radio Support";
constexpr DWORD kSupportDllBytes = 520;

using PFN_IsBluetoothRadioEnabled = DWORD (*)(BOOL* pfEnabled);
using PFN_BluetoothEnableRadio = DWORD (*)(BOOL fEnable);

}  // namespace

ZelRSupportDll::ZelRSupportDll() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRadioSupportKey, 0, CfgReadAccess(), &hKey) != ERROR_SUCCESS) return;
  // 520 bytes are 260 characters; the zeroed 261st ends the name even if the stored value has no
  // terminator. A longer value makes the query fail, and no library is loaded.
  WCHAR name[kSupportDllBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = REG_NONE;
  DWORD cb = kSupportDllBytes;
  const LSTATUS rc = RegQueryValueExW(hKey, u"SupportDLL", nullptr, &type, reinterpret_cast<BYTE*>(name), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || name[0] == u'\0') return;
  m_hMod = LoadLibraryW(name);
}

ZelRSupportDll::~ZelRSupportDll() {
  if (m_hMod != nullptr) FreeLibrary(m_hMod);
}

// A radio that cannot be queried counts as enabled; the overload below tells "no answer" apart
// from "disabled".
bool ZelRSupportDll::IsDeviceEnabled() {
  int enabled = TRUE;
  if (!IsDeviceEnabled(&enabled)) return true;
  return enabled != FALSE;
}

bool ZelRSupportDll::IsDeviceEnabled(int* pfEnabled) {
  if (m_hMod == nullptr || pfEnabled == nullptr) return false;
  auto query = reinterpret_cast<PFN_IsBluetoothRadioEnabled>(GetProcAddress(m_hMod, "IsBluetoothRadioEnabled"));
  return query != nullptr && query(pfEnabled) == 0;
}

bool ZelRSupportDll::SetDeviceState(bool fEnabled) {
  if (m_hMod == nullptr) return false;
  auto enable = reinterpret_cast<PFN_BluetoothEnableRadio>(GetProcAddress(m_hMod, "BluetoothEnableRadio"));
  return enable != nullptr && enable(fEnabled ? TRUE : FALSE) == 0;
}

}  // namespace orvapiM
