// Text form of device addresses in key names.
#include "config/device_address.h"

#include <cstring>

#include "platform/text/device_address_text.h"
#include "platform/text/wide_string.h"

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
  std::memset(pbAddress, 0, BD_ADDR_LEN);
  if (szText == nullptr) return false;
  // One unit past the form's length is enough to tell a longer text.
  const std::u16string_view text(szText, zel::text::BoundedLength(szText, BD_ADDR_TEXT_CHARS + 1));
  return zel::text::ParseDeviceAddress(text, zel::text::DeviceAddressForm::Colons, pbAddress);
}

WString DeviceKeyPath(const BYTE* pbAddress) {
  WString path = kDevicesKeyPath;
  path += u'\\';
  path += FormatDeviceAddress(pbAddress);
  return path;
}

}  // namespace zel::config
