// Bluetooth types the core services and the layers above them share: the six-byte device
// address, UUIDs of 16, 32 and 128 bits, and the Bluetooth base UUID.
#pragma once

#include "config/device_address.h"
#include "platform/base/win_types.h"

using UINT8 = BYTE;
using UINT16 = WORD;
using UINT32 = DWORD;

// Most significant byte first.
using BD_ADDR = BYTE[BD_ADDR_LEN];

inline constexpr UINT16 LEN_UUID_16 = 2;
inline constexpr UINT16 LEN_UUID_32 = 4;
inline constexpr UINT16 LEN_UUID_128 = 16;

struct tBT_UUID {
  UINT16 len;  // LEN_UUID_16, LEN_UUID_32 or LEN_UUID_128
  union {
    UINT16 uuid16;
    UINT32 uuid32;
    UINT8 uuid128[LEN_UUID_128];  // in transmission order, most significant byte first
  } uu;
};

// 00000000-0000-1000-8000-00805F9B34FB: 16- and 32-bit UUIDs replace its first field.
inline constexpr GUID BLUETOOTH_BASE_GUID = {0x00000000, 0x0000, 0x1000,
                                             {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
