// libFuzzer target for the OBEX time texts a device lists: any text parses to a valid UTC
// file time or fails with nothing set, and a parsed one always has a display text.
#include <cstdlib>
#include <string>

#include "ftp/obex_time.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_time_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the zone, so that local texts meet offsets on both sides of UTC.
  if (size == 0) return 0;
  zel::clock::SetTimeZoneBias(static_cast<LONG>(static_cast<int8_t>(data[0])) * 15);
  std::u16string text;
  for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  FILETIME ft{1, 1};
  const BOOL parsed = ParseObexTime(text, &ft);
  const std::u16string display = FormatDisplayTime(text);
  SYSTEMTIME st;
  if (parsed) {
    if (!FileTimeToSystemTime(&ft, &st) || display.size() != 17) std::abort();  // "03/07/24 09:05 AM"
  } else if (zel::kernel::FileTimeValue(ft) != 0 || !display.empty()) {
    std::abort();
  }
  return 0;
}
