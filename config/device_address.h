// The device address as the store writes it in key names: six two-digit lower-case
// hexadecimal bytes joined by ":" ("%02x:%02x:%02x:%02x:%02x:%02x"), most significant first.
#pragma once

#include "platform/base/win_types.h"

inline constexpr size_t BD_ADDR_LEN = 6;
inline constexpr size_t BD_ADDR_TEXT_CHARS = 17;

namespace zel::config {

inline constexpr WCHAR kDevicesKeyPath[] = u"Software\\Veltrix\\BTConfig\\Devices";

WString FormatDeviceAddress(const BYTE* pbAddress);
// Accepts exactly the 17-character form (hexadecimal digits of either case); false, with the
// address zeroed, for anything else.
bool ParseDeviceAddress(LPCWSTR szText, BYTE* pbAddress);
// "Software\Veltrix\BTConfig\Devices\<address>".
WString DeviceKeyPath(const BYTE* pbAddress);

}  // namespace zel::config
