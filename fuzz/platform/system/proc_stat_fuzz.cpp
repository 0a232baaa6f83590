// Fuzzes the parser of the aggregate /proc/stat line behind GetSystemTimes: any bytes give a
// clean refusal or times that add up (kernel time holding the idle time).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/system/system_times.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ULONGLONG ticksPerSecond = data[0] % 2 == 0 ? 100 : 1000;
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  zel::system::SystemTimes times;
  if (zel::system::ParseProcStatCpuLine(line, ticksPerSecond, times) && times.kernel < times.idle) std::abort();
  return 0;
}
