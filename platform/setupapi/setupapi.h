// Device information sets: listing device nodes and their device interfaces by class GUID,
// with hardware ids, friendly names, instance ids and interface paths. The devices are those
// of the simulated world (device_nodes.h says which nodes a device has).
#pragma once

#include "platform/base/win_types.h"

using HDEVINFO = PVOID;

inline constexpr DWORD DIGCF_DEFAULT = 0x00000001;
inline constexpr DWORD DIGCF_PRESENT = 0x00000002;
inline constexpr DWORD DIGCF_ALLCLASSES = 0x00000004;
inline constexpr DWORD DIGCF_PROFILE = 0x00000008;
inline constexpr DWORD DIGCF_DEVICEINTERFACE = 0x00000010;

inline constexpr DWORD SPINT_ACTIVE = 0x00000001;

inline constexpr DWORD SPDRP_DEVICEDESC = 0x00000000;
inline constexpr DWORD SPDRP_HARDWAREID = 0x00000001;
inline constexpr DWORD SPDRP_FRIENDLYNAME = 0x0000000C;
inline constexpr DWORD SPDRP_CONTAINER_ID = 0x00000024;  // REG_SZ, "{...}"

// The interface class of Bluetooth low-energy devices, and the setup class of Bluetooth nodes.
inline constexpr GUID GUID_BLUETOOTHLE_DEVICE_INTERFACE = {
    0x781aee18, 0x7733, 0x4ce4, {0xad, 0xd0, 0x91, 0xf4, 0x1c, 0x67, 0xb5, 0x92}};
inline constexpr GUID GUID_DEVCLASS_BLUETOOTH = {
    0xe0cbf06c, 0xcd8b, 0x4647, {0xbb, 0x8a, 0x26, 0x3b, 0x43, 0xf0, 0xf9, 0x74}};

struct SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;
static_assert(sizeof(SP_DEVINFO_DATA) == 32);

struct SP_DEVICE_INTERFACE_DATA {
  DWORD cbSize;
  GUID InterfaceClassGuid;
  DWORD Flags;
  ULONG_PTR Reserved;
};
using PSP_DEVICE_INTERFACE_DATA = SP_DEVICE_INTERFACE_DATA*;
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 32);

struct SP_DEVICE_INTERFACE_DETAIL_DATA_W {
  DWORD cbSize;  // sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W), not the size of the buffer
  WCHAR DevicePath[1];
};
using PSP_DEVICE_INTERFACE_DETAIL_DATA_W = SP_DEVICE_INTERFACE_DETAIL_DATA_W*;
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == 8);

// With DIGCF_DEVICEINTERFACE, classGuid is an interface class (every node exposing one) and
// may be NULL with DIGCF_ALLCLASSES; without it, a setup class. The set is a snapshot of the
// world. DIGCF_PRESENT keeps the nodes of present devices only. INVALID_HANDLE_VALUE with
// ERROR_INVALID_PARAMETER when no class is given without DIGCF_ALLCLASSES.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HWND parent, DWORD flags);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO deviceInfoSet);
// ERROR_NO_MORE_ITEMS past the last; ERROR_INVALID_USER_BUFFER for a wrong cbSize.
BOOL SetupDiEnumDeviceInfo(HDEVINFO deviceInfoSet, DWORD memberIndex, PSP_DEVINFO_DATA deviceInfoData);
// The interfaces of class interfaceClassGuid, of one node when deviceInfoData is given.
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData,
                                 const GUID* interfaceClassGuid, DWORD memberIndex,
                                 PSP_DEVICE_INTERFACE_DATA deviceInterfaceData);
// The first call usually passes no buffer: FALSE with ERROR_INSUFFICIENT_BUFFER and the size
// needed in *requiredSize. ERROR_INVALID_USER_BUFFER for a wrong detail cbSize.
BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO deviceInfoSet, PSP_DEVICE_INTERFACE_DATA deviceInterfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
                                      LPDWORD requiredSize, PSP_DEVINFO_DATA deviceInfoData);
// SPDRP_HARDWAREID (REG_MULTI_SZ), SPDRP_FRIENDLYNAME and SPDRP_DEVICEDESC (REG_SZ); the
// size rules of SetupDiGetDeviceInterfaceDetailW. ERROR_INVALID_DATA for a property the node
// does not have.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD property,
                                       LPDWORD propertyRegDataType, LPBYTE propertyBuffer, DWORD propertyBufferSize,
                                       LPDWORD requiredSize);
// In characters, with the NUL.
BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, LPWSTR deviceInstanceId,
                                 DWORD deviceInstanceIdSize, LPDWORD requiredSize);
