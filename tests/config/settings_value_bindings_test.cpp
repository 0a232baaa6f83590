// Value bindings: which stored data each kind accepts, what PutCfgValues writes, and how the
// level-group flags steer comparison and copy.
#include "config/settings_value_bindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appsvc_test_support.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace appsvc_test;
using namespace config_test;
using namespace zel::config;

namespace {

// The tests bind the fields of a small record to named registry values and move data through those
// bindings in a test registry. Reads start from recognisable defaults, so a refused value shows as
// an unchanged field; writes are checked by fetching the raw type and bytes. Comparison and copy
// run on two records in memory, with no registry involved. The flags given when the list is built
// decide which bindings each operation skips.
const std::u16string kKey = u"Software\\Veltrix\\Test\\Bindings";

// Each default differs from the data the read cases store, so a field that still shows its default
// was not written.
struct Record {
  DWORD dwNumber = 5;
  WCHAR szText[8] = u"keep";
  BYTE abFixed[3] = {9, 9, 9};
  char szBytes[6] = "keep";
  char szTyped[6] = "keep";

  // The bindings refer to this record's own fields, so the list must not outlive the record, and
  // reading through it changes the record although the method is const. The 12 limits a read of
  // the text to 12 bytes, less than the 16 bytes of the field.
  CfgValueList Values(BYTE numberFlags = 0, BYTE textFlags = 0) const {
    return {DwordValue(u"Number", dwNumber, numberFlags), WideStringValue(u"Text", szText, textFlags, 12),
            BinaryValue(u"Fixed", abFixed), ByteTextBinaryValue(u"Bytes", szBytes),
            ByteTextStringValue(u"Typed", szTyped)};
  }
};

Record ReadBack() {
  Record r;
  HKEY hKey = nullptr;
  // When the key cannot be opened the record goes back with its defaults, which looks the same as
  // every value having been refused.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return r;
  GetCfgValues(hKey, r.Values());
  RegCloseKey(hKey);
  return r;
}

struct StoredCase {
  const char* label;
  const char16_t* name;
  DWORD type;
  std::vector<BYTE> data;
  std::string expected;  // the field afterwards, as FieldText shows it
};

class BindingReads : public ::testing::TestWithParam<StoredCase> {};

TEST_P(BindingReads, TakeOnlyDataOfTheirTypeThatFits) {
  zel::registry::ScopedTestRegistry reg;
  const StoredCase& c = GetParam();
  SetValue(HKEY_CURRENT_USER, kKey, c.name, c.type, c.data);
  const Record r = ReadBack();
  for (const CfgValue& v : r.Values()) {
    // A case stores one value, so only the binding of that name is compared with the expected
    // text.
    if (std::u16string(v.szName) == c.name) {
      EXPECT_EQ(FieldText(v), c.expected);
    }
  }
}

// For the wide text, "abcde" with its NUL takes exactly the 12 bytes allowed, while "abcdef" needs
// 14 and is refused. Three bytes are no whole number of wide characters. Six bytes without a NUL
// fill the six-byte field and leave no room to end the text, so the default stays there too.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingReads,
    ::testing::Values(StoredCase{"DwordOk", u"Number", REG_DWORD, {7, 0, 0, 0}, "7"},
                      StoredCase{"DwordShort", u"Number", REG_DWORD, {7, 0}, "5"},
                      StoredCase{"DwordAsBinary", u"Number", REG_BINARY, {7, 0, 0, 0}, "5"},
                      StoredCase{"TextFitsReadBuffer", u"Text", REG_SZ, WideBytes(u"abcde", true), "abcde"},
                      // 12 bytes: five characters and the NUL at most, though the field holds eight.
                      StoredCase{"TextPastReadBuffer", u"Text", REG_SZ, WideBytes(u"abcdef", true), "keep"},
                      StoredCase{"TextWithoutNul", u"Text", REG_SZ, WideBytes(u"ab", false), "ab"},
                      StoredCase{"TextOddBytes", u"Text", REG_SZ, {'a', 0, 'b'}, "keep"},
                      StoredCase{"FixedExact", u"Fixed", REG_BINARY, {1, 2, 3}, "010203"},
                      StoredCase{"FixedShort", u"Fixed", REG_BINARY, {1, 2}, "090909"},
                      StoredCase{"BytesBinary", u"Bytes", REG_BINARY, {'h', 'i', 0}, "hi"},
                      StoredCase{"BytesTooLong", u"Bytes", REG_BINARY, {'a', 'b', 'c', 'd', 'e', 'f'}, "keep"},
                      StoredCase{"TypedSz", u"Typed", REG_SZ, {'h', 'i', 0}, "hi"},
                      StoredCase{"TypedBinaryRefused", u"Typed", REG_BINARY, {'h', 'i', 0}, "keep"},
                      StoredCase{"TypedTooLong", u"Typed", REG_SZ, {'a', 'b', 'c', 'd', 'e', 'f', 0}, "keep"}),
    [](const auto& info) { return TestName(info.param.label); });

TEST(BindingWrites, EachKindInItsStoredFormAndNoReadOnlyValue) {
  zel::registry::ScopedTestRegistry reg;
  Record r;
  // The shorter text leaves a "p" from the default behind its NUL. The three bytes expected below
  // prove that the write stops at the first NUL and does not store the whole field.
  std::strcpy(r.szTyped, "ab");
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  // The flag goes to the number alone, so that value must be absent afterwards while the other
  // four are stored.
  PutCfgValues(hKey, r.Values(kCfgReadOnly));
  RegCloseKey(hKey);
  EXPECT_FALSE(GetValue(HKEY_CURRENT_USER, kKey, u"Number").has_value());
  const auto text = GetValue(HKEY_CURRENT_USER, kKey, u"Text");
  EXPECT_EQ(text->type, REG_SZ);
  EXPECT_EQ(text->data, WideBytes(u"keep", true));
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kKey, u"Fixed")->data, (std::vector<BYTE>{9, 9, 9}));
  const auto bytes = GetValue(HKEY_CURRENT_USER, kKey, u"Bytes");
  EXPECT_EQ(bytes->type, REG_BINARY);
  // Four letters and the NUL are stored, not the sixth byte of the field.
  EXPECT_EQ(bytes->data, (std::vector<BYTE>{'k', 'e', 'e', 'p', 0}));
  const auto typed = GetValue(HKEY_CURRENT_USER, kKey, u"Typed");
  EXPECT_EQ(typed->type, REG_SZ);
  EXPECT_EQ(typed->data, (std::vector<BYTE>{'a', 'b', 0}));
}

TEST(BindingComparison, WideTextsToTheirNulOtherFieldsWholeAndFlaggedOnesSkipped) {
  Record a, b;
  // The text ends at index 4, so a change at index 6 is not part of it and the records still count
  // as equal.
  b.szText[6] = u'x';  // after the NUL
  EXPECT_TRUE(CfgValuesEqual(a.Values(), b.Values()));
  b.szBytes[5] = 'x';  // after the NUL too, but byte texts count whole
  EXPECT_FALSE(CfgValuesEqual(a.Values(), b.Values()));
  Record c, d;
  d.dwNumber = 6;
  EXPECT_FALSE(CfgValuesEqual(c.Values(), d.Values()));
  // The numbers are 5 and 6, and only the flag, set in both lists, makes the records equal.
  EXPECT_TRUE(CfgValuesEqual(c.Values(kCfgNotCompared), d.Values(kCfgNotCompared)));
  const CfgValueList all = c.Values();
  // The shorter list is a copy of the first two bindings and agrees in both of them, so it is the
  // different length that makes the comparison fail.
  EXPECT_FALSE(CfgValuesEqual(all, CfgValueList(all.begin(), all.begin() + 2)));
}

TEST(BindingCopy, CarriesEveryFieldButTheNotCopiedOnes) {
  Record source, target;
  source.dwNumber = 77;
  CopyWideField(source.szText, u"new");
  source.abFixed[0] = 1;
  // The zero keeps the number free of flags and the second argument marks the text as not copied.
  // The number becomes 77 and the first fixed byte 1, while the target's text stays "keep".
  CopyCfgValues(target.Values(0, kCfgNotCopied), source.Values(0, kCfgNotCopied));
  EXPECT_EQ(target.dwNumber, 77u);
  EXPECT_EQ(std::u16string(target.szText), u"keep");
  EXPECT_EQ(target.abFixed[0], 1);
}

}  // namespace
