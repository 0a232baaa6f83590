// Reads the idle-test figures of the general settings, user hive before machine hive.
#include "core/trace_cpu_settings.h"

#include "config/general_settings.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry.h"

namespace zel::core {

namespace {

GeneralCpuSettings FiguresOf(const CBTGeneralCfg& general) {
  GeneralCpuSettings s;
  s.dwInitCPUChkTimeOut = general.m_dwInitCPUChkTimeOut;
  s.dwNonMainCPUChkTimeOut = general.m_dwNonMainCPUChkTimeOut;
  s.dwInitCPUPollValue = general.m_dwInitCPUPollValue;
  s.dwNonMainCPUPollValue = general.m_dwNonMainCPUPollValue;
  s.dwCPUThresholdValue = general.m_dwCPUThresholdValue;
  return s;
}

}  // namespace

GeneralCpuSettings ReadGeneralCpuSettings() {
  CBTGeneralCfg user;
  if (user.Read() == ERROR_SUCCESS) return FiguresOf(user);
  CBTGeneralCfg machine;
  machine.SetBaseKey(HKEY_LOCAL_MACHINE);
  machine.Read();  // a failed read leaves the defaults
  return FiguresOf(machine);
}

}  // namespace zel::core
