// CBtUtils device-address helpers: the upper-case text form, its parse, the twelve-digit form
// of policies, comparison, the Windows address order and the trusted-services mask.
#include <cstring>

#include "config/device_address.h"
#include "core/bt_utils.h"
#include "platform/text/device_address_text.h"
#include "platform/text/format.h"
#include "platform/text/wide_string.h"

namespace {

constexpr size_t kPlainDigits = 12;
constexpr UINT32 kAllTrusted = 0xFFFFFFFFu;

}  // namespace

// Each byte is padded to two digits, so 0x0A gives "0A" and the text is always 17 characters long.
void CBtUtils::BDAddr2CString(WString& strOut, const BD_ADDR bda) {
  strOut = zel::text::FormatW(u"%02X:%02X:%02X:%02X:%02X:%02X", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
}

int CBtUtils::CString2BdAddr(LPCWSTR szText, BD_ADDR bda) {
  BYTE parsed[BD_ADDR_LEN];
  if (!zel::config::ParseDeviceAddress(szText, parsed)) return 1;
  std::memcpy(bda, parsed, BD_ADDR_LEN);
  return 0;
}

int CBtUtils::AsciiToBda(LPCSTR szText, BD_ADDR bda) {
  if (szText == nullptr) return 0;
  // Only the first twelve characters are read: what follows them is no part of the address.
  const std::string_view digits(szText, zel::text::BoundedLength(szText, kPlainDigits));
  return zel::text::ParseDeviceAddress(digits, zel::text::DeviceAddressForm::PlainDigits, bda) ? 1 : 0;
}

BOOL CBtUtils::IsAddrEqual(const BD_ADDR a, const BD_ADDR b) {
  return std::memcmp(a, b, BD_ADDR_LEN) == 0 ? TRUE : FALSE;
}

// The byte order is reversed: 00:11:22:33:44:55 puts 0x55 in rgBytes[0] and 0x00 in rgBytes[5], so
// ullLong reads 0x001122334455.
void CBtUtils::BDAToBthAddr(BLUETOOTH_ADDRESS* pBthAddr, const BD_ADDR bda) {
  // The six address bytes do not fill the 64-bit value; clearing it first keeps its top two bytes
  // zero.
  pBthAddr->ullLong = 0;
  for (size_t k = 0; k < BD_ADDR_LEN; ++k) pBthAddr->rgBytes[k] = bda[BD_ADDR_LEN - 1 - k];
}

BOOL CBtUtils::btm_sec_are_all_trusted(const UINT32 trustedMask[2]) {
  return trustedMask[0] == kAllTrusted && trustedMask[1] == kAllTrusted ? TRUE : FALSE;
}
