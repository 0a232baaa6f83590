// Bluetooth addresses as Winsock writes and reads them: "(XX:XX:XX:XX:XX:XX)".
#pragma once

#include <optional>

#include "platform/base/win_types.h"

namespace zel::winsock {

WString FormatBluetoothAddress(BTH_ADDR address);
// The lookup context form, with or without the parentheses, hex digits of either case.
std::optional<BTH_ADDR> ParseBluetoothAddress(const WCHAR* text);

}  // namespace zel::winsock
