// The radio driver's side of the Bluetooth API: the I/O controls on a radio handle and their
// records, and the device-change events the radio sends to windows registered for its handle
// (WM_DEVICECHANGE, DBT_CUSTOMEVENT, a DEV_BROADCAST_HANDLE whose data is the event record).
#pragma once

#include "platform/base/win_types.h"
#include "platform/file/device.h"

using BTH_ADDR_VALUE = ULONGLONG;  // the address in Windows order, as BTH_ADDR carries it
using BTH_COD = ULONG;

inline constexpr DWORD FILE_DEVICE_BLUETOOTH = 0x41;
inline constexpr DWORD IOCTL_BTH_GET_LOCAL_INFO = CTL_CODE(FILE_DEVICE_BLUETOOTH, 0x00, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD IOCTL_BTH_GET_RADIO_INFO = CTL_CODE(FILE_DEVICE_BLUETOOTH, 0x01, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_BTH_GET_LOCAL_INFO == 0x410000 && IOCTL_BTH_GET_RADIO_INFO == 0x410004);

// Device flags (BTH_DEVICE_INFO.flags, the in-range event's flags).
inline constexpr ULONG BDIF_ADDRESS = 0x00000001;
inline constexpr ULONG BDIF_COD = 0x00000002;
inline constexpr ULONG BDIF_NAME = 0x00000004;
inline constexpr ULONG BDIF_PAIRED = 0x00000008;
inline constexpr ULONG BDIF_PERSONAL = 0x00000010;
inline constexpr ULONG BDIF_CONNECTED = 0x00000020;
inline constexpr ULONG BDIF_LE_PAIRED = 0x00010000;
inline constexpr ULONG BDIF_LE_PERSONAL = 0x00020000;

// Local radio flags (BTH_LOCAL_RADIO_INFO.flags).
inline constexpr ULONG LOCAL_RADIO_DISCOVERABLE = 0x0001;
inline constexpr ULONG LOCAL_RADIO_CONNECTABLE = 0x0002;

struct BTH_DEVICE_INFO {
  ULONG flags;
  BTH_ADDR_VALUE address;
  BTH_COD classOfDevice;
  CHAR name[248];  // UTF-8, NUL-terminated
};
static_assert(sizeof(BTH_DEVICE_INFO) == 272);

#pragma pack(push, 1)
struct BTH_RADIO_INFO {
  ULONGLONG lmpSupportedFeatures;
  UCHAR lmpVersion;
  USHORT lmpSubversion;
  USHORT mfg;
};
#pragma pack(pop)
static_assert(sizeof(BTH_RADIO_INFO) == 13);

// Four-byte packing: the driver hands out exactly 292 bytes.
#pragma pack(push, 4)
struct BTH_LOCAL_RADIO_INFO {
  BTH_DEVICE_INFO localInfo;
  ULONG flags;
  USHORT hciRevision;
  UCHAR hciVersion;
  BTH_RADIO_INFO radioInfo;
};
#pragma pack(pop)
static_assert(sizeof(BTH_LOCAL_RADIO_INFO) == 292);

// Event GUIDs of the radio's custom device-change events.
inline constexpr GUID GUID_BLUETOOTH_HCI_EVENT = {
    0xfc240062, 0x1541, 0x49be, {0xb4, 0x63, 0x84, 0xc4, 0xdc, 0xd7, 0xbf, 0x7f}};
inline constexpr GUID GUID_BLUETOOTH_L2CAP_EVENT = {
    0x7eae4030, 0xb709, 0x4aa8, {0xac, 0x55, 0xe9, 0x53, 0x82, 0x9c, 0x9d, 0xaa}};
inline constexpr GUID GUID_BLUETOOTH_PIN_REQUEST = {
    0xbd198b7c, 0x24ab, 0x4b9a, {0x8c, 0x0d, 0xa8, 0xea, 0x83, 0x49, 0xaa, 0x16}};
inline constexpr GUID GUID_BLUETOOTH_RADIO_IN_RANGE = {
    0xea3b5b82, 0x26ee, 0x450e, {0xb0, 0xd8, 0xd2, 0x6f, 0xe3, 0x0a, 0x38, 0x69}};
inline constexpr GUID GUID_BLUETOOTH_RADIO_OUT_OF_RANGE = {
    0xe28867c9, 0xc2aa, 0x4ced, {0xb9, 0x69, 0x45, 0x70, 0x86, 0x60, 0x37, 0xc4}};

inline constexpr UCHAR HCI_CONNECTION_TYPE_ACL = 1;
inline constexpr UCHAR HCI_CONNECTION_TYPE_LE = 3;

struct BTH_HCI_EVENT_INFO {
  BTH_ADDR_VALUE bthAddress;
  UCHAR connectionType;
  UCHAR connected;
};
static_assert(sizeof(BTH_HCI_EVENT_INFO) == 16);

struct BTH_L2CAP_EVENT_INFO {
  BTH_ADDR_VALUE bthAddress;
  USHORT psm;
  UCHAR connected;
  UCHAR initiated;
};
static_assert(sizeof(BTH_L2CAP_EVENT_INFO) == 16);

struct BTH_RADIO_IN_RANGE {
  BTH_DEVICE_INFO deviceInfo;
  ULONG previousDeviceFlags;
};
static_assert(sizeof(BTH_RADIO_IN_RANGE) == 280);
// The out-of-range event's data is the device's address alone (a BTH_ADDR_VALUE).
