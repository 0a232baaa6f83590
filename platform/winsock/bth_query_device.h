// The blob of a Bluetooth device inquiry through WSALookupServiceBeginW: which inquiry access
// code to use and how long to inquire (in 1.28 s units). The name space may ignore it.
#pragma once

#include "platform/base/win_types.h"

#pragma pack(push, 1)
struct BTH_QUERY_DEVICE {
  ULONG LAP;
  UCHAR length;
};
#pragma pack(pop)
static_assert(sizeof(BTH_QUERY_DEVICE) == 5);

inline constexpr ULONG BTH_GIAC_LAP = 0x9E8B33;  // the general inquiry access code
