// The few general settings the trace monitor's idle test reads ("General" key values), with
// their defaults, taken from the general settings record.
#pragma once

#include "platform/base/win_types.h"

namespace zel::core {

struct GeneralCpuSettings {
  DWORD dwInitCPUChkTimeOut = 25;     // seconds
  DWORD dwNonMainCPUChkTimeOut = 60;  // seconds
  DWORD dwInitCPUPollValue = 1000;    // ms
  DWORD dwNonMainCPUPollValue = 500;  // ms
  DWORD dwCPUThresholdValue = 30;     // percent
};

// HKEY_CURRENT_USER first; when that key cannot be opened, HKEY_LOCAL_MACHINE. Values that are
// missing or not a 4-byte REG_DWORD keep their defaults.
GeneralCpuSettings ReadGeneralCpuSettings();

}  // namespace zel::core
