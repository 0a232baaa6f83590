// Address text both ways, and WSAAddressToStringW over it.
#include "platform/winsock/address_text.h"

#include <cstring>
#include <string>

#include "platform/text/utf.h"
#include "platform/winsock/winsock.h"
#include "platform/winsock/winsock_state.h"
#include "sim/address.h"

namespace zel::winsock {
namespace {
// A context longer than this is no address.
constexpr size_t kMaxAddressText = 64;
}  // namespace

// Writes the low 48 bits, highest byte first, as two upper-case digits each. For 0x0102030405AB
// the first shift is 40 and gives 01, the last is 0 and gives AB, so the text is
// "(01:02:03:04:05:AB)". Higher bits are ignored.
WString FormatBluetoothAddress(BTH_ADDR address) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  WString text = u"(";
  for (int i = 5; i >= 0; --i) {
    const auto byte = static_cast<unsigned>((address >> (8 * i)) & 0xFF);
    text += static_cast<WCHAR>(kDigits[byte >> 4]);
    text += static_cast<WCHAR>(kDigits[byte & 0xF]);
    if (i > 0) text += u':';
  }
  text += u')';
  return text;
}

std::optional<BTH_ADDR> ParseBluetoothAddress(const WCHAR* text) {
  if (text == nullptr) return std::nullopt;
  std::string narrow;
  for (size_t i = 0; text[i] != 0; ++i) {
    // Text of exactly 64 characters still passes. Non-ASCII is refused before the cast, which
    // would otherwise cut U+0141 down to 0x41, the letter A.
    if (i == kMaxAddressText || text[i] > 0x7F) return std::nullopt;
    narrow += static_cast<char>(text[i]);
  }
  // The parentheses are removed only as a pair; a single one stays in and is left for the address
  // parser to judge.
  if (narrow.size() >= 2 && narrow.front() == '(' && narrow.back() == ')') {
    narrow = narrow.substr(1, narrow.size() - 2);
  }
  const std::optional<sim::Address> address = sim::ParseAddress(narrow);
  if (!address) return std::nullopt;
  return *address;
}

}  // namespace zel::winsock

INT WSAAddressToStringW(LPSOCKADDR address, DWORD addressLength, LPWSAPROTOCOL_INFOW /*protocolInfo*/,
                        LPWSTR addressString, LPDWORD addressStringLength) {
  {
    // The lock covers just the startup check, as the rest works on the caller's data alone.
    std::lock_guard<std::mutex> lock(zel::winsock::State().mutex);
    if (zel::winsock::State().startups == 0) return zel::winsock::FailWith(WSANOTINITIALISED);
  }
  if (address == nullptr || addressStringLength == nullptr) return zel::winsock::FailWith(WSAEFAULT);
  if (addressLength < sizeof(SOCKADDR_BTH)) return zel::winsock::FailWith(WSAEFAULT);
  SOCKADDR_BTH bth;
  // Copied out because the caller's pointer is only known as a generic SOCKADDR.
  std::memcpy(&bth, address, sizeof(bth));
  if (bth.addressFamily != AF_BTH) return zel::winsock::FailWith(WSAEINVAL);
  WString text = zel::winsock::FormatBluetoothAddress(bth.btAddr & sim::kAddressMask);
  // Port 0 is left out; port 5 adds ":5".
  if (bth.port != 0) text += zel::text::Utf8ToUtf16(":" + std::to_string(bth.port));
  // Counted in characters with the terminator: 19 + 1 = 20 without a port, 22 with ":5".
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  // The needed size is reported along with the failure, so a caller can ask with a null string
  // first and then retry.
  if (addressString == nullptr || *addressStringLength < needed) {
    *addressStringLength = needed;
    return zel::winsock::FailWith(WSAEFAULT);
  }
  std::memcpy(addressString, text.c_str(), needed * sizeof(WCHAR));
  *addressStringLength = needed;
  return 0;
}
