// CBtUtils UUID and GUID conversions: 16- and 32-bit UUIDs sit on the Bluetooth base UUID,
// 128-bit ones map byte for byte (GUID fields most significant byte first).
#include <cstring>

#include "core/bt_utils.h"

namespace {

GUID BaseGuidWith(UINT32 value) {
  GUID guid = BLUETOOTH_BASE_GUID;
  guid.Data1 = value;
  return guid;
}

// The first byte ends up highest: 12 34 (hex) gives 0x1234. count may be at most 4, or the leading
// bytes are shifted out.
UINT32 BigEndian(const UINT8* bytes, size_t count) {
  UINT32 value = 0;
  for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

void PutBigEndian(UINT32 value, UINT8* bytes, size_t count) {
  // Fills from the last byte backwards, taking the low byte of value each time, which makes it the
  // inverse of BigEndian.
  for (size_t i = count; i-- > 0; value >>= 8) bytes[i] = static_cast<UINT8>(value & 0xFF);
}

}  // namespace

// Any length other than the two short ones is read as 128-bit. Bytes 00 11 22 33 44 55 66 77 (hex)
// become Data1 0x00112233, Data2 0x4455 and Data3 0x6677; Data4 is already a byte array and needs
// no reordering.
void CBtUtils::MapUuidToGuid(const tBT_UUID& uuid, GUID* pGuid) {
  if (uuid.len == LEN_UUID_16) {
    *pGuid = BaseGuidWith(uuid.uu.uuid16);
  } else if (uuid.len == LEN_UUID_32) {
    *pGuid = BaseGuidWith(uuid.uu.uuid32);
  } else {
    const UINT8* b = uuid.uu.uuid128;
    pGuid->Data1 = BigEndian(b, 4);
    pGuid->Data2 = static_cast<WORD>(BigEndian(b + 4, 2));
    pGuid->Data3 = static_cast<WORD>(BigEndian(b + 6, 2));
    std::memcpy(pGuid->Data4, b + 8, sizeof pGuid->Data4);
  }
}

void CBtUtils::MapUuidToGuid(UINT32 uuid32, GUID* pGuid) { *pGuid = BaseGuidWith(uuid32); }

// Data1 is left out of the comparison because it carries the short UUID.
BOOL CBtUtils::IsBaseGuid(const GUID& guid) {
  return guid.Data2 == BLUETOOTH_BASE_GUID.Data2 && guid.Data3 == BLUETOOTH_BASE_GUID.Data3 &&
                 std::memcmp(guid.Data4, BLUETOOTH_BASE_GUID.Data4, sizeof guid.Data4) == 0
             ? TRUE
             : FALSE;
}

// Picks the shortest form that holds the value: on the base, Data1 0xFFFF becomes 16-bit and
// 0x10000 becomes 32-bit. A small 32-bit UUID therefore comes back from a round trip with the
// 16-bit length.
void CBtUtils::MapGuidToUuid(const GUID& guid, tBT_UUID* pUuid) {
  std::memset(pUuid, 0, sizeof *pUuid);
  if (IsBaseGuid(guid) && guid.Data1 < 0x10000) {
    pUuid->len = LEN_UUID_16;
    pUuid->uu.uuid16 = static_cast<UINT16>(guid.Data1);
  } else if (IsBaseGuid(guid)) {
    pUuid->len = LEN_UUID_32;
    pUuid->uu.uuid32 = guid.Data1;
  } else {
    pUuid->len = LEN_UUID_128;
    UINT8* b = pUuid->uu.uuid128;
    PutBigEndian(guid.Data1, b, 4);
    PutBigEndian(guid.Data2, b + 4, 2);
    PutBigEndian(guid.Data3, b + 6, 2);
    std::memcpy(b + 8, guid.Data4, sizeof guid.Data4);
  }
}

// 0 is ambiguous: it stands for a GUID off the base and also for the base GUID itself.
UINT32 CBtUtils::MapGuidToUuid(const GUID& guid) { return IsBaseGuid(guid) ? guid.Data1 : 0; }
