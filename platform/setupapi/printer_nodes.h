// The nodes of the world's printer devices: USB printing and parallel-port interfaces, their
// interface keys ("Base Name", "Port Number"), the physical object name of parallel ports,
// the two printer requests their handles answer, and the printer class drivers.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/setupapi/device_nodes.h"
#include "platform/setupapi/setupapi.h"
#include "sim/printer_world.h"

inline constexpr GUID GUID_DEVINTERFACE_USBPRINT = {
    0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
inline constexpr GUID GUID_PARALLEL_DEVICE = {
    0x811fc6a5, 0xf728, 0x11d0, {0xa5, 0x37, 0x00, 0x00, 0xf8, 0x75, 0x3e, 0xd1}};
inline constexpr GUID GUID_DEVCLASS_PRINTER = {
    0x4d36e979, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

inline constexpr DWORD IOCTL_PAR_QUERY_DEVICE_ID = 0x0016000C;
inline constexpr DWORD IOCTL_USBPRINT_GET_LPT_STATUS = 0x00220030;

inline constexpr DWORD SPDRP_PHYSICAL_DEVICE_OBJECT_NAME = 0x0000000E;
inline constexpr DWORD SPDIT_CLASSDRIVER = 0x00000001;

namespace zel::setupapi {

// Appends the printer nodes (present ones only while the world says so) and binds their
// interface paths to the handler answering the printer requests.
void AppendPrinterNodes(std::vector<DeviceNode>& nodes);
// The physical object name of the node, if it has one ("\Device\Parallel0").
std::optional<std::u16string> PrinterPhysicalObjectName(std::u16string_view instanceId);

}  // namespace zel::setupapi

// The interface's key with its values from the world; INVALID_HANDLE_VALUE (as an HKEY) with
// the error otherwise.
HKEY SetupDiOpenDeviceInterfaceRegKey(HDEVINFO deviceInfoSet, PSP_DEVICE_INTERFACE_DATA deviceInterfaceData,
                                      DWORD reserved, REGSAM samDesired);

// Class driver lists: a set made by SetupDiCreateDeviceInfoList lists the world's printer
// class drivers once SetupDiBuildDriverInfoList (SPDIT_CLASSDRIVER) has run on it.
struct SP_DRVINFO_DATA_W {
  DWORD cbSize;
  DWORD DriverType;
  ULONG_PTR Reserved;
  WCHAR Description[256];
  WCHAR MfgName[256];
  WCHAR ProviderName[256];
  FILETIME DriverDate;
  ULONGLONG DriverVersion;
};
// HardwareID runs past the struct: a list of strings ended by an empty one; cbSize is the
// fixed part.
struct SP_DRVINFO_DETAIL_DATA_W {
  DWORD cbSize;
  FILETIME InfDate;
  DWORD CompatIDsOffset;
  DWORD CompatIDsLength;
  ULONG_PTR Reserved;
  WCHAR SectionName[256];
  WCHAR InfFileName[260];
  WCHAR DrvDescription[256];
  WCHAR HardwareID[1];
};

HDEVINFO SetupDiCreateDeviceInfoList(const GUID* classGuid, HWND parent);
BOOL SetupDiBuildDriverInfoList(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD driverType);
BOOL SetupDiEnumDriverInfoW(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD driverType,
                            DWORD memberIndex, SP_DRVINFO_DATA_W* driverInfoData);
BOOL SetupDiGetDriverInfoDetailW(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData,
                                 SP_DRVINFO_DATA_W* driverInfoData, SP_DRVINFO_DETAIL_DATA_W* detail,
                                 DWORD detailSize, LPDWORD requiredSize);
