// The system's device manager library "devmgr.dll" as far as it is used: its property sheet
// entry "DeviceProperties_RunDLLW", which the stand-in only records (there is no window system
// to show the sheet in).
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::package {

inline constexpr WCHAR DEVICE_MANAGER_LIBRARY[] = u"devmgr.dll";

struct DevicePropertiesCall {
  HWND owner;
  std::u16string command;
  int show;
};

// Registers it (again after a reset of the module table); clears the log.
void RegisterDeviceManagerLibrary();
std::vector<DevicePropertiesCall> DevicePropertiesCalls();

}  // namespace zel::package
