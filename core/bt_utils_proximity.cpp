// CBtUtils proximity-lock rules: the administrator's policy key and the user's bit sets in the
// machine-hive general settings.
#include "config/general_settings.h"
#include "config/settings_values.h"
#include "core/bt_utils.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"

namespace {

constexpr WCHAR kPolicyKey[] = u"SOFTWARE\\Policies\\Quintara\\Bluetooth\\Settings";
constexpr size_t kEnableProxDeviceChars = 49;
constexpr DWORD kPolicySet = 1;
// Bits of "DisallowProximityLock" and "DisallowProximityUnlock".
constexpr DWORD kDisallowClassic = 0x1;
constexpr DWORD kDisallowLowEnergy = 0x2;

// The general settings of the machine hive; false when they cannot be read.
bool ReadMachineGeneral(CBTGeneralCfg* general) {
  general->SetBaseKey(HKEY_LOCAL_MACHINE);
  return general->Read() == ERROR_SUCCESS;
}

// The device the policy allows, when it names one. An "EnableProxDevice" that is there but
// cannot be read or parsed names no usable device: then no device is allowed, since the
// administrator meant to restrict the choice.
enum class PolicyDevice { NotNamed, Named, Unusable };

PolicyDevice ReadPolicyDevice(HKEY hKey, BD_ADDR device) {
  WCHAR text[kEnableProxDeviceChars + 2] = {};  // the value, its NUL, and one for a value without it
  DWORD type = REG_NONE;
  DWORD cb = (kEnableProxDeviceChars + 1) * sizeof(WCHAR);
  const LSTATUS rc = RegQueryValueExW(hKey, u"EnableProxDevice", nullptr, &type, reinterpret_cast<BYTE*>(text), &cb);
  if (rc == ERROR_FILE_NOT_FOUND) return PolicyDevice::NotNamed;
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return PolicyDevice::Unusable;
  if (text[0] == 0) return PolicyDevice::NotNamed;
  const std::string ansi = zel::text::WideToAnsi(text);
  return CBtUtils::AsciiToBda(ansi.c_str(), device) ? PolicyDevice::Named : PolicyDevice::Unusable;
}

}  // namespace

BOOL CBtUtils::CheckITManagerProxSettings(const BD_ADDR m_bda, BOOL* pbLockAllowed, BOOL* pbUnlockAllowed) {
  *pbLockAllowed = TRUE;
  *pbUnlockAllowed = TRUE;
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return TRUE;
  DWORD disableLock = 0;
  DWORD disableUnlock = 0;
  zel::config::GetDwordValue(hKey, u"DisableProxLock", disableLock);
  zel::config::GetDwordValue(hKey, u"DisableProxUnlock", disableUnlock);
  if (disableLock == kPolicySet) *pbLockAllowed = FALSE;
  if (disableUnlock == kPolicySet) *pbUnlockAllowed = FALSE;
  BD_ADDR allowed = {};
  const PolicyDevice policy = ReadPolicyDevice(hKey, allowed);
  RegCloseKey(hKey);
  if (policy == PolicyDevice::NotNamed) return TRUE;
  return policy == PolicyDevice::Named && IsAddrEqual(allowed, m_bda) ? TRUE : FALSE;
}

int CBtUtils::GetProximityLockState(const BD_ADDR bda, BOOL bUsingBLE, BOOL* bLockAllowed, BOOL* bUnlockAllowed) {
  *bLockAllowed = FALSE;
  *bUnlockAllowed = FALSE;
  BOOL policyLock = FALSE;
  BOOL policyUnlock = FALSE;
  if (!CheckITManagerProxSettings(bda, &policyLock, &policyUnlock)) return 0;
  CBTGeneralCfg general;
  if (!ReadMachineGeneral(&general)) return 0;
  bool lockAllowed = true;
  bool unlockAllowed = true;
  if (bUsingBLE) {
    if (!IsProxSupported(bda)) {
      lockAllowed = false;
      unlockAllowed = false;
    } else {
      lockAllowed = (general.m_dwDisallowProximityLock & kDisallowLowEnergy) == 0;
      unlockAllowed = (general.m_dwDisallowProximityUnlock & kDisallowLowEnergy) == 0;
    }
  } else {
    lockAllowed = (general.m_dwDisallowProximityLock & kDisallowClassic) == 0;
    unlockAllowed = (general.m_dwDisallowProximityUnlock & kDisallowClassic) == 0;
  }
  *bLockAllowed = policyLock && lockAllowed ? TRUE : FALSE;
  *bUnlockAllowed = policyUnlock && unlockAllowed ? TRUE : FALSE;
  return 1;
}

int CBtUtils::GetCustomProximityLockState(DWORD* dwDisallowLock, DWORD* dwDisallowUnlock) {
  CBTGeneralCfg general;
  if (!ReadMachineGeneral(&general)) return 0;
  *dwDisallowLock = general.m_dwDisallowProximityLock;
  *dwDisallowUnlock = general.m_dwDisallowProximityUnlock;
  return 1;
}
