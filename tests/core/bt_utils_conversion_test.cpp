// Address, UUID and GUID conversions of CBtUtils as tables: the 64-bit Windows address, the
// text forms, 16-, 32- and 128-bit UUIDs on and off the Bluetooth base, GUIDs by their text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/settings_guid.h"
#include "core/bt_utils.h"

namespace {

// Conversions are checked in both directions wherever possible: the tables hold the same address
// or UUID in several forms, and each form is turned into another and back. GUIDs are written and
// compared as text, so a failed comparison is readable, and these two helpers do the translation
// for the tests. Refused address texts are tested with a filled buffer, to show that a failed
// parse writes nothing into it.
GUID GuidOf(const char16_t* text) {
  GUID guid{};
  StringToGuid(&guid, text);
  return guid;
}

std::u16string TextOf(const GUID& guid) {
  WCHAR text[GUID_TEXT_CHARS];
  GuidToString(guid, text, GUID_TEXT_CHARS);
  return text;
}

struct AddressCase {
  BYTE bda[6];
  ULONGLONG bthAddr;
  const char16_t* text;
  const char* digits;
};
// The digits of the first row are in lower case and those of the next two in upper case, so the
// parser has to take both.
const AddressCase kAddresses[] = {
    {{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}, 0x0000001122AABBCCull, u"00:11:22:AA:BB:CC", "001122aabbcc"},
    {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}, 0x00000123456789ABull, u"01:23:45:67:89:AB", "0123456789AB"},
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x0000FFFFFFFFFFFFull, u"FF:FF:FF:FF:FF:FF", "FFFFFFFFFFFF"},
    {{0, 0, 0, 0, 0, 0}, 0, u"00:00:00:00:00:00", "000000000000"},
};

TEST(AddressConversion, WindowsAddressIsTheBytesReversedWithTwoZeroBytes) {
  for (const auto& c : kAddresses) {
    BLUETOOTH_ADDRESS btha;
    // The fill makes unwritten bytes visible: if the conversion set only six of the eight, the two
    // high bytes would stay EE and the comparison would fail.
    std::memset(&btha, 0xEE, sizeof btha);
    CBtUtils::BDAToBthAddr(&btha, c.bda);
    EXPECT_EQ(btha.ullLong, c.bthAddr);
    // And back: the six low bytes of the 64-bit value, most significant first.
    BYTE back[6];
    // The shift runs from 40 down to 0. For 0x0000001122AABBCC, k = 0 gives 00, k = 1 shifts by 32
    // and gives 11, and k = 5 gives CC.
    for (int k = 0; k < 6; ++k) back[k] = static_cast<BYTE>(c.bthAddr >> (8 * (5 - k)));
    EXPECT_TRUE(CBtUtils::IsAddrEqual(back, c.bda));
  }
}

TEST(AddressConversion, TextFormsRoundTrip) {
  for (const auto& c : kAddresses) {
    WString text;
    CBtUtils::BDAddr2CString(text, c.bda);
    EXPECT_EQ(text, c.text);
    BYTE parsed[6] = {};
    // The two parsers report success in opposite ways, this one with 0 and AsciiToBda with 1, so
    // their results cannot be tested alike.
    EXPECT_EQ(CBtUtils::CString2BdAddr(text.c_str(), parsed), 0);
    EXPECT_TRUE(CBtUtils::IsAddrEqual(parsed, c.bda));
    BYTE fromDigits[6] = {};
    EXPECT_EQ(CBtUtils::AsciiToBda(c.digits, fromDigits), 1);
    EXPECT_TRUE(CBtUtils::IsAddrEqual(fromDigits, c.bda));
  }
}

TEST(AddressConversion, MalformedTextsLeaveTheAddressUntouched) {
  const BYTE before[6] = {9, 8, 7, 6, 5, 4};
  // The texts have a pair too few, the wrong separator, a single digit, a letter beyond F, nothing
  // at all, and a pair too many. The fifth byte may already be parsed when the "5G" is met, yet
  // the caller's buffer must stay as it was.
  for (const char16_t* text : {u"00:11:22:33:44", u"00-11-22-33-44-55", u"0:11:22:33:44:55", u"00:11:22:33:44:5G",
                               u"", u"00:11:22:33:44:55:66"}) {
    BYTE bda[6];
    std::memcpy(bda, before, 6);
    EXPECT_EQ(CBtUtils::CString2BdAddr(text, bda), 1);
    EXPECT_EQ(std::memcmp(bda, before, 6), 0);
  }
  for (const char* digits : {"0123456789A", "01:23456789AB", "0123456789AG", "01 23456789AB", ""}) {
    BYTE bda[6];
    std::memcpy(bda, before, 6);
    EXPECT_EQ(CBtUtils::AsciiToBda(digits, bda), 0) << digits;
    EXPECT_EQ(std::memcmp(bda, before, 6), 0);
  }
  BYTE bda[6];
  // The result alone is checked for a null text, as the buffer has no initial content to compare
  // with.
  EXPECT_EQ(CBtUtils::AsciiToBda(nullptr, bda), 0);
}

TEST(AddressConversion, EqualityAndTrustedMask) {
  const BYTE a[6] = {1, 2, 3, 4, 5, 6};
  const BYTE b[6] = {1, 2, 3, 4, 5, 7};
  EXPECT_TRUE(CBtUtils::IsAddrEqual(a, a));
  EXPECT_FALSE(CBtUtils::IsAddrEqual(a, b));
  // One clear bit is enough for a no, whether it is the lowest of the second word or the highest
  // of the first.
  const struct {
    UINT32 mask[2];
    BOOL all;
  } masks[] = {{{0xFFFFFFFF, 0xFFFFFFFF}, TRUE}, {{0xFFFFFFFF, 0xFFFFFFFE}, FALSE}, {{0x7FFFFFFF, 0xFFFFFFFF}, FALSE},
               {{0, 0}, FALSE}};
  for (const auto& m : masks) EXPECT_EQ(CBtUtils::btm_sec_are_all_trusted(m.mask), m.all);
}

tBT_UUID Uuid16(UINT16 v) {
  tBT_UUID u{};
  u.len = LEN_UUID_16;
  u.uu.uuid16 = v;
  return u;
}
tBT_UUID Uuid32(UINT32 v) {
  tBT_UUID u{};
  u.len = LEN_UUID_32;
  u.uu.uuid32 = v;
  return u;
}
// Bytes are stored in the order given, the same order as the digits of the GUID text. The list
// must have no more than 16, since the loop runs to its end without checking the array.
tBT_UUID Uuid128(std::initializer_list<int> bytes) {
  tBT_UUID u{};
  u.len = LEN_UUID_128;
  int i = 0;
  for (int b : bytes) u.uu.uuid128[i++] = static_cast<UINT8>(b);
  return u;
}

bool SameUuid(const tBT_UUID& a, const tBT_UUID& b) {
  // The length says which member of the union is valid, so it is compared first and then only that
  // member. Comparing the whole union would also take in bytes outside the value.
  if (a.len != b.len) return false;
  if (a.len == LEN_UUID_16) return a.uu.uuid16 == b.uu.uuid16;
  if (a.len == LEN_UUID_32) return a.uu.uuid32 == b.uu.uuid32;
  return std::memcmp(a.uu.uuid128, b.uu.uuid128, LEN_UUID_128) == 0;
}

TEST(UuidConversion, UuidsAndGuidsMapBothWays) {
  // A zero in data1OnBase does not prove that the GUID is off the base, because the 16-bit UUID
  // 0x0000 gives the same answer while lying on it. The separate base test tells the two apart.
  struct Case {
    tBT_UUID uuid;
    const char16_t* guid;
    UINT32 data1OnBase;  // the single-argument form: 0 off the base
  } cases[] = {
      {Uuid16(0x110A), u"{0000110A-0000-1000-8000-00805F9B34FB}", 0x110A},
      {Uuid16(0x1101), u"{00001101-0000-1000-8000-00805F9B34FB}", 0x1101},
      {Uuid16(0x0000), u"{00000000-0000-1000-8000-00805F9B34FB}", 0},
      {Uuid16(0xFFFF), u"{0000FFFF-0000-1000-8000-00805F9B34FB}", 0xFFFF},
      {Uuid32(0x12345678), u"{12345678-0000-1000-8000-00805F9B34FB}", 0x12345678},
      {Uuid32(0x00010000), u"{00010000-0000-1000-8000-00805F9B34FB}", 0x00010000},
      {Uuid128({0x78, 0x1A, 0xEE, 0x18, 0x77, 0x33, 0x4C, 0xE4, 0xAD, 0xD0, 0x91, 0xF4, 0x1C, 0x67, 0xB5, 0x92}),
       u"{781AEE18-7733-4CE4-ADD0-91F41C67B592}", 0},
      {Uuid128({0x00, 0x00, 0x11, 0x0A, 0x00, 0x00, 0x10, 0x01, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}),
       u"{0000110A-0000-1001-8000-00805F9B34FB}", 0},  // Data3 0x1001: off the base
  };
  for (const auto& c : cases) {
    // A GUID in braces has 38 characters, all of them ASCII, so they can be narrowed one by one
    // for the trace.
    SCOPED_TRACE(std::string(c.guid, c.guid + 38));
    GUID guid{};
    CBtUtils::MapUuidToGuid(c.uuid, &guid);
    EXPECT_EQ(TextOf(guid), c.guid);
    tBT_UUID back{};
    CBtUtils::MapGuidToUuid(GuidOf(c.guid), &back);
    // The way back must choose the shortest form. 0x0000FFFF still returns as 16 bits, 0x00010000
    // is the first value to need 32, and a GUID off the base keeps all 128.
    EXPECT_TRUE(SameUuid(back, c.uuid)) << "length " << back.len;
    EXPECT_EQ(CBtUtils::MapGuidToUuid(GuidOf(c.guid)), c.data1OnBase);
    EXPECT_EQ(CBtUtils::IsBaseGuid(guid), c.uuid.len != LEN_UUID_128);
  }
}

TEST(UuidConversion, ThirtyTwoBitFormAndTheBaseTest) {
  GUID guid{};
  // The explicit type selects the overload for a plain number, which goes into the first group of
  // the GUID with leading zeros.
  CBtUtils::MapUuidToGuid(UINT32{0x1803}, &guid);
  EXPECT_EQ(TextOf(guid), u"{00001803-0000-1000-8000-00805F9B34FB}");
  // The first case shows that the leading group is free to vary. The others each change one place
  // after it, in the second group, the last byte and the fourth group, and each change takes the
  // GUID off the base.
  const struct {
    const char16_t* guid;
    BOOL base;
  } cases[] = {{u"{ABCDEF01-0000-1000-8000-00805F9B34FB}", TRUE},
               {u"{00001101-0001-1000-8000-00805F9B34FB}", FALSE},
               {u"{00001101-0000-1000-8000-00805F9B34FC}", FALSE},
               {u"{00001101-0000-1000-8100-00805F9B34FB}", FALSE}};
  for (const auto& c : cases) EXPECT_EQ(CBtUtils::IsBaseGuid(GuidOf(c.guid)), c.base);
  tBT_UUID wide{};
  CBtUtils::MapGuidToUuid(GuidOf(u"{ABCDEF01-0000-1000-8000-00805F9B34FB}"), &wide);
  // The first group does not fit 16 bits, so the result has to be the 32-bit form with the value
  // intact.
  EXPECT_EQ(wide.len, LEN_UUID_32);
  EXPECT_EQ(wide.uu.uuid32, 0xABCDEF01u);
}

}  // namespace
