// The device program stand-in: reads its address switch and records the run.
#include "package/device_program/device_program.h"

#include "platform/base/win_error.h"
#include "platform/kernel/bounded_record_log.h"
#include "platform/process/program_table.h"
#include "platform/text/device_address_text.h"

namespace zel::package {
namespace {

constexpr size_t kMaxRuns = 256;

// The log is built on first use and shared by the program's entry point and the two functions that
// read and clear it.
zel::kernel::BoundedRecordLog<DeviceProgramRun, kMaxRuns>& Log() {
  static zel::kernel::BoundedRecordLog<DeviceProgramRun, kMaxRuns> log;
  return log;
}

DWORD DeviceProgramMain(const zel::process::ProgramRun& run) {
  DeviceProgramRun entry{run.commandLine, run.currentDirectory, ParseDeviceAddressSwitch(run.arguments)};
  const DWORD exitCode = entry.deviceAddress ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  Log().Add(std::move(entry));
  return exitCode;
}

}  // namespace

std::optional<std::vector<BYTE>> ParseDeviceAddressSwitch(const std::vector<std::u16string>& arguments) {
  const std::u16string_view prefix = ZEL_DEVICE_ADDRESS_SWITCH;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string_view argument = arguments[i];
    if (!argument.starts_with(prefix)) continue;
    std::vector<BYTE> address(zel::text::kDeviceAddressBytes);
    if (!zel::text::ParseDeviceAddress(argument.substr(prefix.size()), zel::text::DeviceAddressForm::PlainDigits,
                                       address.data()))
      return std::nullopt;
    return address;
  }
  return std::nullopt;
}

void RegisterDeviceProgram() { zel::process::RegisterProgram(ZEL_DEVICE_PROGRAM, DeviceProgramMain); }

std::vector<DeviceProgramRun> DeviceProgramRuns() { return Log().Records(); }

void ClearDeviceProgramRuns() { Log().Clear(); }

}  // namespace zel::package
