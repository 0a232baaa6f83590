// ZELConfig's conversions between the public address, class-of-device and GUID forms and the
// system's, over the stack adapter's own conversions.
#include <algorithm>

#include "orvapiM/zel_config.h"
#include "platform/base/win_types.h"
#include "stack/ms_conversions.h"

namespace orvapiM {

// Converts between the public address, class-of-device and GUID types and the Windows ones, the
// first two through global functions of the same names. The leading :: is needed, since the bare
// name would find the class member. Nothing is stored between calls, and callers must pass valid
// pointers.
void ZELConfig::BthAddrToBDA(std::uint8_t* bda, BDAddress btha) {
  BLUETOOTH_ADDRESS address;
  address.ullLong = btha;
  ::BthAddrToBDA(bda, &address);
}

void ZELConfig::BDAToBthAddr(BDAddress* btha, const std::uint8_t* bda) {
  BLUETOOTH_ADDRESS address;
  ::BDAToBthAddr(&address, bda);
  *btha = address.ullLong;
}

void ZELConfig::BDAToBthAddr(BLUETOOTH_ADDRESS_STRUCT* btha, const std::uint8_t* bda) { ::BDAToBthAddr(btha, bda); }

void ZELConfig::BthCodToDC(std::uint8_t* dc, std::uint32_t bthc) { ::BthCodToDC(dc, bthc); }

void ZELConfig::DCToBthCod(const std::uint8_t* dc, std::uint32_t* bthc) {
  // The caller's value goes in as the starting value, so *bthc must be initialised before the
  // call.
  ULONG cod = *bthc;
  ::DCToBthCod(dc, &cod);
  *bthc = cod;
}

GUID* ZELConfig::ToGUID(GUID* out, const Guid& guid) {
  out->Data1 = guid.Data1;
  out->Data2 = guid.Data2;
  out->Data3 = guid.Data3;
  std::copy(std::begin(guid.Data4), std::end(guid.Data4), out->Data4);
  return out;
}

}  // namespace orvapiM
