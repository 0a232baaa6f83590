// The package's device program "ZELUIExt.exe", started with " /deviceAddr=" and the device's
// twelve hexadecimal digits to show that device's own window. The stand-in, in the process
// program table, records each start and ends at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::package {

inline constexpr WCHAR ZEL_DEVICE_PROGRAM[] = u"ZELUIExt.exe";
inline constexpr WCHAR ZEL_DEVICE_ADDRESS_SWITCH[] = u"/deviceAddr=";

struct DeviceProgramRun {
  std::u16string commandLine;
  std::u16string currentDirectory;
  // Six bytes, most significant first; empty when the switch is missing or malformed (the
  // program then ends with ERROR_INVALID_PARAMETER).
  std::optional<std::vector<BYTE>> deviceAddress;
};

// The six bytes of the first "/deviceAddr=" argument after the program name; empty when it is
// missing or malformed.
std::optional<std::vector<BYTE>> ParseDeviceAddressSwitch(const std::vector<std::u16string>& arguments);

// Registers the program under its file name (again after a program-table reset).
void RegisterDeviceProgram();
// The runs so far (at most 256), in start order.
std::vector<DeviceProgramRun> DeviceProgramRuns();
void ClearDeviceProgramRuns();

}  // namespace zel::package
