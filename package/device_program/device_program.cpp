// The device program stand-in: reads its address switch and records the run.
#include "package/device_program/device_program.h"

#include "platform/base/win_error.h"
#include "platform/kernel/bounded_record_log.h"
#include "platform/process/program_table.h"
#include "platform/text/hex_digit.h"

namespace zel::package {
namespace {

constexpr size_t kMaxRuns = 256;
constexpr size_t kAddressDigits = 12;

// The log is built on first use and shared by the program's entry point and the two functions that
// read and clear it.
zel::kernel::BoundedRecordLog<DeviceProgramRun, kMaxRuns>& Log() {
  static zel::kernel::BoundedRecordLog<DeviceProgramRun, kMaxRuns> log;
  return log;
}

// The search starts at 1 because argument 0 is the program itself. The first argument with the
// prefix decides: if its digits are bad the result is empty, even when a later argument would be
// valid.
std::optional<std::vector<BYTE>> AddressOf(const std::vector<std::u16string>& arguments) {
  const std::u16string_view prefix = ZEL_DEVICE_ADDRESS_SWITCH;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string_view argument = arguments[i];
    if (!argument.starts_with(prefix)) continue;
    const std::u16string_view digits = argument.substr(prefix.size());
    // The exact length rules out separators: "025A11C01001" passes, but "02:5A:11:C0:10:01" has 17
    // characters and is refused.
    if (digits.size() != kAddressDigits) return std::nullopt;
    std::vector<BYTE> address;
    for (size_t d = 0; d < kAddressDigits; d += 2) {
      const int high = zel::text::HexDigitValue(digits[d]);
      const int low = zel::text::HexDigitValue(digits[d + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      // Each pair of digits makes one byte, in the order written: '5' and 'A' give 5 << 4 | 10,
      // which is 0x5A.
      address.push_back(static_cast<BYTE>(high << 4 | low));
    }
    return address;
  }
  return std::nullopt;
}

DWORD DeviceProgramMain(const zel::process::ProgramRun& run) {
  DeviceProgramRun entry{run.commandLine, run.currentDirectory, AddressOf(run.arguments)};
  // The exit code is taken before entry is moved into the log. A run without a usable address is
  // recorded too, and then fails.
  const DWORD exitCode = entry.deviceAddress ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  Log().Add(std::move(entry));
  return exitCode;
}

}  // namespace

void RegisterDeviceProgram() { zel::process::RegisterProgram(ZEL_DEVICE_PROGRAM, DeviceProgramMain); }

std::vector<DeviceProgramRun> DeviceProgramRuns() { return Log().Records(); }

void ClearDeviceProgramRuns() { Log().Clear(); }

}  // namespace zel::package
