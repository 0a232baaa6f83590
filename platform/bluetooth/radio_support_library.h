// The radio-support library a machine's Bluetooth stack may name in the BTHPORT service's
// "Radio Support" key: asked whether the radio is on, told to switch it. Not every machine
// has one, so it is installed only on request.
#pragma once

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_RADIO_SUPPORT_LIBRARY[] = u"radiosupport.dll";
inline constexpr WCHAR ZEL_RADIO_SUPPORT_KEY[] =
    u"SYSTEM\\CurrentControlSet\\Services\\BTHPORT\\Parameters\\Radio Support";

namespace zel::bluetooth {

// Registers the module ("IsBluetoothRadioEnabled"(BOOL*), "BluetoothEnableRadio"(BOOL), both
// 0 on success, ERROR_DEVICE_NOT_CONNECTED without a radio) and names it in the registry
// ("SupportDLL" under HKLM ZEL_RADIO_SUPPORT_KEY). The registry's error, 0 when named.
DWORD InstallRadioSupportLibrary();

}  // namespace zel::bluetooth
