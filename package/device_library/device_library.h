// Stand-in of the package's device library "zeldevice.dll": the machine's COM ports and
// modems as records. The ports are a legacy COM1 and the port of each modem of the world's
// devices (the package's Bluetooth port driver, by its hardware id); the modems are those.
#pragma once

#include <cstddef>

#include "platform/base/win_types.h"

inline constexpr WCHAR ZELDEVICE_LIBRARY_NAME[] = u"zeldevice.dll";
inline constexpr char ZELDEVICE_GET_PORTS[] = "ZELDEVICE_GetPorts";
inline constexpr char ZELDEVICE_GET_MODEMS[] = "ZELDEVICE_GetModems";
inline constexpr char ZELDEVICE_BLUETOOTH_PORT_ID[] = "{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\BLUETOOTHPORT";
inline constexpr char ZELDEVICE_LEGACY_PORT_ID[] = "ACPI\\PNP0501";

struct ZELDEVICE_PORT {
  char szName[MAX_PATH];        // "Communications Port (COM1)"
  char szHardwareId[MAX_PATH];
  DWORD dwPortNumber;
};
static_assert(sizeof(ZELDEVICE_PORT) == 524);
static_assert(offsetof(ZELDEVICE_PORT, dwPortNumber) == 520);

// The name leads; the rest is this library's own: the modem's port as a hardware-style id
// ("COM5") and its number.
struct ZELDEVICE_MODEM {
  char szName[MAX_PATH];
  char szAttachedTo[MAX_PATH];
  DWORD dwPortNumber;
};
static_assert(sizeof(ZELDEVICE_MODEM) == 524);

// records: room for *count records; *count in: that room, out: the records written. 0
// success; ERROR_MORE_DATA (with *count the number needed) when they do not fit;
// ERROR_INVALID_PARAMETER without a buffer or count.
using PFN_ZELDEVICE_GetPorts = DWORD (*)(ZELDEVICE_PORT* records, DWORD* count);
using PFN_ZELDEVICE_GetModems = DWORD (*)(ZELDEVICE_MODEM* records, DWORD* count);

namespace zel::package {

// Makes the library loadable by name through the module table (idempotent); the host calls it.
void RegisterDeviceLibrary();
void UnregisterDeviceLibrary();

}  // namespace zel::package
