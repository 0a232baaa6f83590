// Setting the machine up as the world's platform switches describe it: the Bluetooth API
// library under its names with the entry points the world leaves in, the version and WOW64
// answers, the radio and radio-filter devices, device-change events to registered windows and
// the handler of the world's pairing requests. Static registrars in a static library are
// dropped by the linker, so the host (a tool, a test) calls this itself, after the world is set.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace zel::bluetooth {

inline constexpr WCHAR kBluetoothApiLibrary[] = u"bthprops.cpl";
inline constexpr WCHAR kOlderBluetoothApiLibrary[] = u"irprops.cpl";
// The device a radio handle is opened on.
inline constexpr WCHAR kRadioDeviceName[] = u"BthRadio0";

// Reads the world's switches again each time; replaces what an earlier call set up.
void InstallBluetoothPlatform();

// Sends a custom device-change event of the radio to every window registered for an open radio
// handle; the number of windows reached. The world's device events arrive this way on their
// own; tests send the events the world does not model (L2CAP) with it.
int SendRadioEvent(const GUID& eventGuid, std::span<const BYTE> data);

// What the Bluetooth API was asked, oldest first: the function and its arguments in short.
struct ApiCall {
  std::string function;
  std::string detail;
};
std::vector<ApiCall> ApiCalls();
void ClearApiCalls();

}  // namespace zel::bluetooth
