// The device program stand-in: reads its address switch and records the run.
#include "package/device_program/device_program.h"

#include <mutex>

#include "platform/base/win_error.h"
#include "platform/process/program_table.h"

namespace zel::package {
namespace {

constexpr size_t kMaxRuns = 256;
constexpr size_t kAddressDigits = 12;

struct RunLog {
  std::mutex lock;
  std::vector<DeviceProgramRun> runs;
};

RunLog& Log() {
  static RunLog log;
  return log;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::optional<std::vector<BYTE>> AddressOf(const std::vector<std::u16string>& arguments) {
  const std::u16string_view prefix = ZEL_DEVICE_ADDRESS_SWITCH;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string_view argument = arguments[i];
    if (!argument.starts_with(prefix)) continue;
    const std::u16string_view digits = argument.substr(prefix.size());
    if (digits.size() != kAddressDigits) return std::nullopt;
    std::vector<BYTE> address;
    for (size_t d = 0; d < kAddressDigits; d += 2) {
      const int high = HexValue(digits[d]);
      const int low = HexValue(digits[d + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      address.push_back(static_cast<BYTE>(high << 4 | low));
    }
    return address;
  }
  return std::nullopt;
}

DWORD DeviceProgramMain(const zel::process::ProgramRun& run) {
  DeviceProgramRun entry{run.commandLine, run.currentDirectory, AddressOf(run.arguments)};
  const DWORD exitCode = entry.deviceAddress ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> hold(Log().lock);
  if (Log().runs.size() < kMaxRuns) Log().runs.push_back(std::move(entry));
  return exitCode;
}

}  // namespace

void RegisterDeviceProgram() { zel::process::RegisterProgram(ZEL_DEVICE_PROGRAM, DeviceProgramMain); }

std::vector<DeviceProgramRun> DeviceProgramRuns() {
  std::lock_guard<std::mutex> hold(Log().lock);
  return Log().runs;
}

void ClearDeviceProgramRuns() {
  std::lock_guard<std::mutex> hold(Log().lock);
  Log().runs.clear();
}

}  // namespace zel::package
