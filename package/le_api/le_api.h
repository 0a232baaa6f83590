// Stand-in of the package's low-energy library "ZelLeAPI.dll", outside this system: the GATT exports the
// Find-Me alert and the battery read rely on. Addresses are the 64-bit Bluetooth address
// passed by pointer; services and characteristics are 128-bit UUIDs on the Bluetooth base.
#pragma once

#include <cstddef>

#include "platform/base/win_types.h"

inline constexpr WCHAR ZEL_LE_LIBRARY_FILE[] = u"ZelLeAPI.dll";
inline constexpr char ZEL_GATT_REGISTER_EXPORT[] = "ZelGattRegister";
inline constexpr char ZEL_GATT_WRITE_CHARACTERISTIC_EXPORT[] = "ZelGattWriteCharacteristic";
inline constexpr char ZEL_GATT_READ_CHARACTERISTIC_EXPORT[] = "ZelGattReadCharacteristic";
inline constexpr char ZEL_GATT_DEREGISTER_EXPORT[] = "ZelGattDeregister";

// A characteristic value: a 16-bit length, then the bytes.
inline constexpr size_t ZEL_GATT_MAX_VALUE = 600;
struct ZEL_GATT_VALUE {
  USHORT usLength;
  BYTE data[ZEL_GATT_MAX_VALUE];
};
static_assert(offsetof(ZEL_GATT_VALUE, data) == 2);
static_assert(sizeof(ZEL_GATT_VALUE) == 602);

// The device cannot be reached (the write is not made).
inline constexpr DWORD ZEL_GATT_NOT_CONNECTED = 0x8007048F;
inline constexpr ULONGLONG ZEL_GATT_NO_REGISTRATION = ~0ull;

// 0 and the registration in *handle; else an error code.
using PFN_ZelGattRegister = DWORD (*)(const ULONGLONG* address, ULONGLONG* handle);
// serviceInstance, characteristicInstance: 0 = the first; flags: the library's write flags.
using PFN_ZelGattWriteCharacteristic = DWORD (*)(ULONGLONG handle, const ULONGLONG* address, const GUID* service,
                                                 DWORD serviceInstance, const GUID* characteristic,
                                                 DWORD characteristicInstance, DWORD flags,
                                                 const ZEL_GATT_VALUE* value);
using PFN_ZelGattReadCharacteristic = DWORD (*)(ULONGLONG handle, const ULONGLONG* address, const GUID* service,
                                                DWORD serviceInstance, const GUID* characteristic,
                                                DWORD characteristicInstance, DWORD flags, ZEL_GATT_VALUE* value);
using PFN_ZelGattDeregister = DWORD (*)(ULONGLONG handle);

namespace zel::package {

// Makes the library loadable by name through the module table (idempotent); the host calls
// it. It answers over the world's GATT servers (sim/gatt_server.h).
void RegisterLeLibrary();
void UnregisterLeLibrary();

}  // namespace zel::package
