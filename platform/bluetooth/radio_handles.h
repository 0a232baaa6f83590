// Internal to platform/bluetooth: radio handles (device handles on the radio device) handed out
// by the radio search, and the radio device's driver.
#pragma once

#include <vector>

#include "platform/base/win_types.h"

namespace zel::bluetooth::detail {

// Registers the radio device so that radio handles can be opened.
void RegisterRadioDevice();
// A new handle on the radio device; ERROR_SUCCESS or the open's error.
DWORD OpenRadioHandle(HANDLE* radio);
// True for a radio handle handed out and still open.
bool IsRadioHandle(HANDLE handle);
// Every radio handle still open, oldest first.
std::vector<HANDLE> OpenRadioHandles();

}  // namespace zel::bluetooth::detail
