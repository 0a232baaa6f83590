// CBtUtils device-address helpers: the upper-case text form, its parse, the twelve-digit form
// of policies, comparison, the Windows address order and the trusted-services mask.
#include <cstring>

#include "config/device_address.h"
#include "core/bt_utils.h"
#include "platform/text/format.h"

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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

// Two characters make one byte: "A0" gives 10 << 4 | 0, which is 0xA0. Parsing fills a local array
// first, so a bad digit late in the text cannot leave bda half written.
int CBtUtils::AsciiToBda(LPCSTR szText, BD_ADDR bda) {
  if (szText == nullptr) return 0;
  BYTE parsed[BD_ADDR_LEN];
  for (size_t i = 0; i < BD_ADDR_LEN; ++i) {
    const int high = HexDigitValue(szText[2 * i]);
    // The second digit is read only when the first is valid. The terminating NUL is not a hex
    // digit, so a short text fails there and nothing behind it is read.
    const int low = high < 0 ? -1 : HexDigitValue(szText[2 * i + 1]);
    if (low < 0) return 0;
    parsed[i] = static_cast<BYTE>(high << 4 | low);
  }
  std::memcpy(bda, parsed, BD_ADDR_LEN);
  return 1;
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
