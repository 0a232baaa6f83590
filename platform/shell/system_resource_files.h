// The operating system's resource files the system takes icons and texts from, as modules
// with resources and no exports: "DDORes.dll" (the devices folder's device icons, 2000-2007 by
// major class of device and 2100 for the computer), "FunctionDiscoveryFolder.dll",
// "main.cpl", "netcenter.dll", and the Bluetooth control panel's menu 2140.
#pragma once

#include "platform/module/module_registry.h"

namespace zel::shell {

inline constexpr UINT kControlPanelMenuId = 2140;
// The control panel's menu items (command id 2141 "&Add a Bluetooth Device", ...).
module::Resources ControlPanelMenuResources();

// Registers the four resource files in the module table (hosts call this, as for shell32).
void RegisterSystemResourceFiles();

}  // namespace zel::shell
