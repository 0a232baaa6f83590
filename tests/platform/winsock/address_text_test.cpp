// Bluetooth addresses as text: WSAAddressToStringW's form and size rules, and the parser the
// lookups read contexts with.
#include <cstring>

#include "platform/winsock/address_text.h"
#include "tests/platform/winsock/winsock_fixture.h"

namespace {
using winsock_test::WinsockTest;
using zel::winsock::ParseBluetoothAddress;

// Checks Bluetooth addresses as text in both directions: WSAAddressToStringW writes a
// SOCKADDR_BTH, and ParseBluetoothAddress turns text back into a number or returns nothing.
// Address builds the structure for the writing tests, and a port left at 0 is not printed. The
// parsing test uses no fixture.
SOCKADDR_BTH Address(BTH_ADDR a, ULONG port = 0) {
  SOCKADDR_BTH s{};
  s.addressFamily = AF_BTH;
  s.btAddr = a;
  s.port = port;
  return s;
}

using AddressTextTest = WinsockTest;

TEST_F(AddressTextTest, WritesTheParenthesisedUpperCaseForm) {
  struct Case {
    BTH_ADDR address;
    ULONG port;
    const char16_t* text;
  };
  const Case cases[] = {
      {0x025A11C01001, 0, u"(02:5A:11:C0:10:01)"},
      {0x0000000000AB, 0, u"(00:00:00:00:00:AB)"},
      {0xFFFFFFFFFFFF, 0, u"(FF:FF:FF:FF:FF:FF)"},
      {0x025A11C01001, 12, u"(02:5A:11:C0:10:01):12"},
  };
  for (const Case& c : cases) {
    SOCKADDR_BTH a = Address(c.address, c.port);
    WCHAR text[64];
    DWORD length = 64;
    ASSERT_EQ(WSAAddressToStringW(reinterpret_cast<LPSOCKADDR>(&a), sizeof(a), nullptr, text, &length), 0);
    EXPECT_EQ(WString(text), WString(c.text));
    // The length returned includes the terminator: 19 characters without a port give 20, and ":12"
    // makes it 23.
    EXPECT_EQ(length, std::char_traits<char16_t>::length(c.text) + 1);
  }
}

TEST_F(AddressTextTest, ASmallBufferGetsTheNeededLength) {
  SOCKADDR_BTH a = Address(0x025A11C01001);
  WCHAR text[20];
  // One unit short of the 20 needed. The array itself has 20, so the second call can succeed with
  // the length the first one wrote back.
  DWORD length = 19;
  EXPECT_EQ(WSAAddressToStringW(reinterpret_cast<LPSOCKADDR>(&a), sizeof(a), nullptr, text, &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(length, 20u);
  EXPECT_EQ(WSAAddressToStringW(reinterpret_cast<LPSOCKADDR>(&a), sizeof(a), nullptr, text, &length), 0);

  // One byte less than the 30 of a SOCKADDR_BTH; a short structure gives WSAEFAULT, a wrong family
  // WSAEINVAL.
  EXPECT_EQ(WSAAddressToStringW(reinterpret_cast<LPSOCKADDR>(&a), 29, nullptr, text, &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  a.addressFamily = 2;
  EXPECT_EQ(WSAAddressToStringW(reinterpret_cast<LPSOCKADDR>(&a), sizeof(a), nullptr, text, &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST(AddressTextParse, ReadsContextsWithOrWithoutParentheses) {
  EXPECT_EQ(ParseBluetoothAddress(u"(02:5A:11:C0:10:01)"), 0x025A11C01001u);
  EXPECT_EQ(ParseBluetoothAddress(u"02:5a:11:c0:10:01"), 0x025A11C01001u);
  // In order: empty, five groups, no closing parenthesis, wrong separators, seven groups, and a
  // non-ASCII character in place of a digit.
  for (const char16_t* bad : {u"", u"(02:5A:11:C0:10)", u"(02:5A:11:C0:10:01", u"02-5A-11-C0-10-01",
                              u"(02:5A:11:C0:10:01:02)", u"(02:5A:11:C0:10:0\u00e9)"}) {
    EXPECT_FALSE(ParseBluetoothAddress(bad).has_value());
  }
  EXPECT_FALSE(ParseBluetoothAddress(nullptr).has_value());
  const WString longText(200, u'0');
  EXPECT_FALSE(ParseBluetoothAddress(longText.c_str()).has_value());
}

}  // namespace
