// The data forms the adapter over the Windows Bluetooth stack hands its callers: class of
// device and name next to the address of core/bt_types.h, the version record, and the stack
// status values of the mode calls.
#pragma once

#include "config/device_settings.h"
#include "core/bt_types.h"
#include "platform/base/win_types.h"

// Most significant byte first: byte 0 holds bits 23-16, byte 2 bits 7-0.
using DEV_CLASS = BYTE[DEV_CLASS_LEN];
// A NUL-terminated byte string (UTF-8 or the ANSI code page, as each function says).
using BD_NAME = BYTE[BD_NAME_LEN];

struct tDEV_VER_INFO {
  UINT8 hci_version;
  UINT16 hci_revision;
  UINT8 lmp_version;
  UINT16 manufacturer;
  UINT16 lmp_subversion;
};

// Stack status of the discoverability and connectability calls.
using tBTM_STATUS = UINT8;
inline constexpr tBTM_STATUS BTM_SUCCESS = 0;
inline constexpr tBTM_STATUS BTM_MODE_UNSUPPORTED = 4;  // the Windows stack is not loaded
inline constexpr tBTM_STATUS BTM_ERR_PROCESSING = 10;   // Windows refused the change

// Modes the reads report.
inline constexpr UINT16 BTM_DISCOVERABLE_MODE = 2;
inline constexpr UINT16 BTM_CONNECTABLE_MODE = 1;
inline constexpr UINT16 BTM_NON_DISCOVERABLE = 0;
inline constexpr UINT16 BTM_NON_CONNECTABLE = 0;
