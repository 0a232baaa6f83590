// Reads the idle-test figures of the "General" settings key, user hive before machine hive.
#include "core/trace_cpu_settings.h"

#include "config/settings_base.h"
#include "config/settings_values.h"
#include "platform/registry/registry.h"

namespace zel::core {
namespace {

constexpr WCHAR kGeneralKey[] = u"Software\\Veltrix\\BTConfig\\General";

bool ReadFrom(HKEY hRoot, GeneralCpuSettings& s) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hRoot, kGeneralKey, 0, CfgReadAccess(), &hKey) != ERROR_SUCCESS) return false;
  zel::config::GetDwordValue(hKey, u"InitCPUChkTimeOut", s.dwInitCPUChkTimeOut);
  zel::config::GetDwordValue(hKey, u"NonMainCPUChkTimeOut", s.dwNonMainCPUChkTimeOut);
  zel::config::GetDwordValue(hKey, u"InitCPUPollValue", s.dwInitCPUPollValue);
  zel::config::GetDwordValue(hKey, u"NonMainCPUPollValue", s.dwNonMainCPUPollValue);
  zel::config::GetDwordValue(hKey, u"CPUThresholdValue", s.dwCPUThresholdValue);
  RegCloseKey(hKey);
  return true;
}

}  // namespace

GeneralCpuSettings ReadGeneralCpuSettings() {
  GeneralCpuSettings s;
  if (!ReadFrom(HKEY_CURRENT_USER, s)) ReadFrom(HKEY_LOCAL_MACHINE, s);
  return s;
}

}  // namespace zel::core
