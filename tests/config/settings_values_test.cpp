// Value transfers of GetAll/PutAll: a field changes only for a value of an accepted type whose
// data fit; writers store the documented type and size.
#include "config/settings_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;
using namespace zel::config;

namespace {

// Each test stores raw bytes under one value name in a test registry and reads them through a
// typed getter into a field that already holds something else. The field then tells whether the
// data were taken or refused. Writers are tested the other way round: they fill the key through
// the open handle and the test inspects the type and size that arrived. The field copy at the end
// needs no registry and runs without the fixture.
constexpr char16_t kKey[] = u"Software\\Veltrix\\BTConfig\\ValueTest";

// The test registry is a member, so it exists before SetUp creates and opens the key, and it goes
// away only after TearDown has closed the handle. Moving it into a test body would let SetUp run
// without it.
class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateKey(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &m_hKey), ERROR_SUCCESS);
  }
  void TearDown() override { RegCloseKey(m_hKey); }
  // It writes by path to the key that m_hKey has open, always under the name "V", so each call
  // replaces the type and data of the call before.
  void Store(DWORD type, const std::vector<BYTE>& data) { SetValue(HKEY_CURRENT_USER, kKey, u"V", type, data); }

  zel::registry::ScopedTestRegistry m_reg;
  HKEY m_hKey = nullptr;
};

struct DwordCase {
  const char* label;
  bool present;
  DWORD type;
  std::vector<BYTE> data;
  DWORD expected;  // the field starts at 0xAAAA
};

class DwordReads : public ValuesTest, public ::testing::WithParamInterface<DwordCase> {};

TEST_P(DwordReads, OnlyAFourByteDwordReplacesTheField) {
  const DwordCase& c = GetParam();
  // The missing case skips the store, so the getter runs against a key without the value.
  if (c.present) Store(c.type, c.data);
  DWORD field = 0xAAAA;
  GetDwordValue(m_hKey, u"V", field);
  EXPECT_EQ(field, c.expected);
}

// Type and size must both be right: four bytes marked as binary fail on the type, and two bytes
// marked as a DWORD fail on the size. In either case the field keeps 0xAAAA.
INSTANTIATE_TEST_SUITE_P(
    Table, DwordReads,
    ::testing::Values(DwordCase{"dword", true, REG_DWORD, {5, 0, 0, 0}, 5},
                      DwordCase{"missing", false, REG_DWORD, {}, 0xAAAA},
                      DwordCase{"short", true, REG_DWORD, {5, 0}, 0xAAAA},
                      DwordCase{"long", true, REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}, 0xAAAA},
                      DwordCase{"binary_of_four", true, REG_BINARY, {5, 0, 0, 0}, 0xAAAA},
                      DwordCase{"text", true, REG_SZ, {'5', 0}, 0xAAAA}),
    [](const ::testing::TestParamInfo<DwordCase>& info) { return std::string(info.param.label); });

struct WideCase {
  const char* label;
  DWORD type;
  std::vector<BYTE> data;
  std::u16string expected;  // the 4-character field starts as "old"
};

class WideTextReads : public ValuesTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(WideTextReads, TextReplacesTheFieldOnlyWhenItFitsWithItsNul) {
  const WideCase& c = GetParam();
  Store(c.type, c.data);
  WCHAR field[4] = {u'o', u'l', u'd', 0};
  GetWideText(m_hKey, u"V", field);
  EXPECT_EQ(std::u16string(field), c.expected);
}

// The field holds four characters, or 8 bytes. "abc" with its NUL fills it exactly, and "ab"
// without one is taken because a terminator can still be added. "abcd" without a NUL also has 8
// bytes but leaves no room for the terminator, so it is refused whole and not shortened. An empty
// text is a valid value and clears the field.
INSTANTIATE_TEST_SUITE_P(
    Table, WideTextReads,
    ::testing::Values(WideCase{"sz", REG_SZ, WideBytes(u"abc", true), u"abc"},
                      WideCase{"binary_text", REG_BINARY, WideBytes(u"ab", true), u"ab"},
                      WideCase{"expand_sz", REG_EXPAND_SZ, WideBytes(u"x", true), u"x"},
                      WideCase{"no_nul_but_room", REG_SZ, WideBytes(u"ab", false), u"ab"},
                      WideCase{"empty_clears", REG_SZ, WideBytes(u"", true), u""},
                      WideCase{"no_room_for_nul", REG_SZ, WideBytes(u"abcd", false), u"old"},
                      WideCase{"too_large", REG_SZ, WideBytes(u"abcdef", true), u"old"},
                      WideCase{"odd_byte_count", REG_BINARY, {'a', 0, 'b'}, u"old"},
                      WideCase{"dword_type", REG_DWORD, {1, 0, 0, 0}, u"old"}),
    [](const ::testing::TestParamInfo<WideCase>& info) { return std::string(info.param.label); });

// One field is carried through all four steps, so "abc" from the first must survive the two
// refusals. The first of them has four bytes and no room for a NUL, and the second has the wrong
// type. The last step stores no NUL, yet the field must end after "q".
TEST_F(ValuesTest, ByteTextAcceptsOnlyBinaryThatFitsWithItsNul) {
  char field[4] = "old";
  Store(REG_BINARY, {'a', 'b', 'c', 0});
  GetByteText(m_hKey, u"V", field);
  EXPECT_STREQ(field, "abc");
  Store(REG_BINARY, {'w', 'x', 'y', 'z'});
  GetByteText(m_hKey, u"V", field);
  EXPECT_STREQ(field, "abc");
  Store(REG_SZ, WideBytes(u"q", true));
  GetByteText(m_hKey, u"V", field);
  EXPECT_STREQ(field, "abc");
  Store(REG_BINARY, {'q'});
  GetByteText(m_hKey, u"V", field);
  EXPECT_STREQ(field, "q");
}

// Both a byte too few and a byte too many are refused, so there is neither a partial fill nor a
// cut. The first byte alone tells, since the stored data begin with 1 and the field with 9.
TEST_F(ValuesTest, FixedBinaryNeedsExactlyItsWidth) {
  BYTE field[3] = {9, 9, 9};
  Store(REG_BINARY, {1, 2});
  GetFixedBinary(m_hKey, u"V", field);
  EXPECT_EQ(field[0], 9);
  Store(REG_BINARY, {1, 2, 3, 4});
  GetFixedBinary(m_hKey, u"V", field);
  EXPECT_EQ(field[0], 9);
  Store(REG_BINARY, {1, 2, 3});
  GetFixedBinary(m_hKey, u"V", field);
  EXPECT_EQ(std::vector<BYTE>(field, field + 3), (std::vector<BYTE>{1, 2, 3}));
}

// A stored 5 is reduced to 1. The zero is read into the field that already holds 1, which shows
// that it is really written.
TEST_F(ValuesTest, FlagIsZeroOrOne) {
  DWORD flag = 0;
  Store(REG_DWORD, {5, 0, 0, 0});
  GetFlagValue(m_hKey, u"V", flag);
  EXPECT_EQ(flag, 1u);
  Store(REG_DWORD, {0, 0, 0, 0});
  GetFlagValue(m_hKey, u"V", flag);
  EXPECT_EQ(flag, 0u);
}

TEST_F(ValuesTest, WritersStoreTypeAndSize) {
  const WCHAR wide[8] = u"abcd";
  const char bytes[8] = "xyz";
  PutWideString(m_hKey, u"Sz", wide);
  PutWideTextBinary(m_hKey, u"WideBin", wide);
  PutByteTextBinary(m_hKey, u"ByteBin", bytes);
  PutDwordValue(m_hKey, u"Dw", 0x01020304);
  const BYTE features[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PutFixedBinary(m_hKey, u"Fixed", features);

  struct Expect {
    std::u16string name;
    DWORD type;
    size_t size;
  };
  // Texts are stored with their NUL and without the rest of the field: "abcd" gives 5 characters
  // of 2 bytes, so 10, and "xyz" gives 3 + 1 = 4. Fixed data have no terminator and are stored
  // over their full width of 8.
  for (const Expect& e : {Expect{u"Sz", REG_SZ, 10}, Expect{u"WideBin", REG_BINARY, 10},
                          Expect{u"ByteBin", REG_BINARY, 4}, Expect{u"Dw", REG_DWORD, 4},
                          Expect{u"Fixed", REG_BINARY, 8}}) {
    const auto v = GetValue(HKEY_CURRENT_USER, kKey, e.name);
    ASSERT_TRUE(v.has_value()) << std::string(e.name.begin(), e.name.end());
    EXPECT_EQ(v->type, e.type);
    EXPECT_EQ(v->data.size(), e.size);
  }
}

// All three characters are in use and no NUL follows, so the writer has to stop by the width. It
// stores "ab" and a NUL, giving up the last character to end the text inside the field's size.
TEST_F(ValuesTest, WriterOfAFieldWithoutNulStoresAtMostWidthMinusOne) {
  WCHAR full[3] = {u'a', u'b', u'c'};
  PutWideString(m_hKey, u"Full", full);
  const auto v = GetValue(HKEY_CURRENT_USER, kKey, u"Full");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->data, WideBytes(u"ab", true));
}

TEST(CopyWideField, RefusesTextThatDoesNotFitAndLeavesItEmpty) {
  WCHAR field[4] = u"old";
  EXPECT_TRUE(CopyWideField(field, u"abc"));
  EXPECT_EQ(std::u16string(field), u"abc");
  // Four letters need five characters with the NUL. The refusal also clears the "abc" of the
  // previous call, so a caller that ignores the result finds an empty text and not a stale one.
  EXPECT_FALSE(CopyWideField(field, u"abcd"));
  EXPECT_EQ(field[0], 0);
  // A null source counts as an empty text, which fits, so the call succeeds.
  EXPECT_TRUE(CopyWideField(field, nullptr));
  EXPECT_EQ(field[0], 0);
}

}  // namespace
