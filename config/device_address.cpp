// Text form of device addresses in key names.
#include "config/device_address.h"

#include <cstring>

#include "platform/text/hex_digit.h"

namespace zel::config {

// Converts between a six-byte device address and its key-name text, and builds registry paths from
// that text. FormatDeviceAddress writes the form that ParseDeviceAddress accepts, and
// DeviceKeyPath appends it to the devices path.
WString FormatDeviceAddress(const BYTE* pbAddress) {
  static constexpr char kDigits[] = "0123456789abcdef";
  WString text;
  for (size_t i = 0; i < BD_ADDR_LEN; ++i) {
    if (i != 0) text += u':';
    text += static_cast<WCHAR>(kDigits[pbAddress[i] >> 4]);
    text += static_cast<WCHAR>(kDigits[pbAddress[i] & 0x0F]);
  }
  return text;
}

bool ParseDeviceAddress(LPCWSTR szText, BYTE* pbAddress) {
  BYTE parsed[BD_ADDR_LEN] = {};
  std::memset(pbAddress, 0, BD_ADDR_LEN);
  if (szText == nullptr) return false;
  // Byte i starts at character 3 * i. The checks run left to right and stop at the first mismatch,
  // so a short text is never read past its terminator.
  for (size_t i = 0; i < BD_ADDR_LEN; ++i) {
    const WCHAR* p = szText + i * 3;
    const int high = zel::text::HexDigitValue(p[0]);
    const int low = high < 0 ? -1 : zel::text::HexDigitValue(p[1]);
    if (low < 0) return false;
    const WCHAR separator = p[2];
    if (separator != (i + 1 < BD_ADDR_LEN ? u':' : u'\0')) return false;
    parsed[i] = static_cast<BYTE>(high << 4 | low);
  }
  std::memcpy(pbAddress, parsed, BD_ADDR_LEN);
  return true;
}

WString DeviceKeyPath(const BYTE* pbAddress) {
  WString path = kDevicesKeyPath;
  path += u'\\';
  path += FormatDeviceAddress(pbAddress);
  return path;
}

}  // namespace zel::config
