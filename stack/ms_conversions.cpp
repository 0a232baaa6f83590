// Address and class-of-device byte moves between the adapter's forms and the Windows ones.
#include "stack/ms_conversions.h"

#include <cstring>

#include "core/bt_utils.h"

// Moves address and class bytes by shifts and copies. Addresses change byte order between the two
// forms, while a class of device is split into three bytes, highest first.
void BDAToBthAddr(BLUETOOTH_ADDRESS* btha, const BD_ADDR bda) { CBtUtils::BDAToBthAddr(btha, bda); }

// For 0x112233445566, k = 0 puts 0x66 in bda[5] and k = 5 puts 0x11 in bda[0]; the upper 16 bits
// are dropped.
void BthAddrToBDA(BD_ADDR bda, const BLUETOOTH_ADDRESS* btha) {
  for (size_t k = 0; k < BD_ADDR_LEN; ++k) bda[BD_ADDR_LEN - 1 - k] = static_cast<BYTE>(btha->ullLong >> (8 * k));
}

void SockAddrToBDA(BD_ADDR bda, const SOCKADDR_BTH* sa) {
  BLUETOOTH_ADDRESS address;
  std::memcpy(&address.ullLong, reinterpret_cast<const BYTE*>(sa) + offsetof(SOCKADDR_BTH, btAddr),
              sizeof address.ullLong);
  BthAddrToBDA(bda, &address);
}

void BthCodToDC(DEV_CLASS dc, ULONG bthc) {
  dc[0] = static_cast<BYTE>(bthc >> 16);
  dc[1] = static_cast<BYTE>(bthc >> 8);
  dc[2] = static_cast<BYTE>(bthc);
}

void DCToBthCod(const DEV_CLASS dc, ULONG* bthc) {
  *bthc = (*bthc & 0xFF000000u) | (ULONG{dc[0]} << 16) | (ULONG{dc[1]} << 8) | dc[2];
}

void ServClassToDC(DEV_CLASS dc, const GUID* lpGuid) { BthCodToDC(dc, lpGuid->Data1); }
