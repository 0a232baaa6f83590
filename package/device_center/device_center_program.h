// The system's mobile device center "wmdc.exe" as the ActiveSync members reach it: a program
// that runs until it is terminated (its starts are in the program table's request log), and,
// when the world's machine has it installed, its registry settings under HKLM
// "SOFTWARE\Microsoft\Windows CE Services" ("ConnectTypesAllowed", "SerialPort",
// "InstalledDir", and the "Services" key that marks it installed).
#pragma once

#include "platform/base/win_types.h"

namespace zel::package {

inline constexpr WCHAR DEVICE_CENTER_PROGRAM[] = u"wmdc.exe";

void RegisterDeviceCenterProgram();
// Writes the settings of the world's "activeSync" section (nothing when it is not installed).
void InstallDeviceCenter();

}  // namespace zel::package
