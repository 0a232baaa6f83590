// Values: type round trips, size probes and ERROR_MORE_DATA, the default value, creation
// order, key information, RegGetValueW's filters and the shell helpers, and the limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"

using zel::registry::ScopedTestRegistry;

namespace {

// Values are written through one open key and read back by the query, enumeration and shell calls,
// which are compared by status, type, size and bytes. Data travels as byte vectors: the two
// helpers build them from numbers and UTF-16 text, and Set passes them on with their byte count.
// Data sizes in the checks are therefore bytes, while name lengths are UTF-16 units. The fixture's
// registry exists before SetUp creates the key and outlives TearDown, which closes it.
std::vector<BYTE> Bytes(const void* p, size_t n) {
  const auto* b = static_cast<const BYTE*>(p);
  return std::vector<BYTE>(b, b + n);
}

// Exactly the units in the view are copied, and no terminator is added: u"bare" gives 8 bytes.
std::vector<BYTE> WideBytes(std::u16string_view s) { return Bytes(s.data(), s.size() * sizeof(char16_t)); }

class RegistryValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override { RegCloseKey(key); }

  // A null name addresses the default value. An empty vector may pass a null pointer, which is
  // accepted together with size 0.
  LSTATUS Set(const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
  }

  ScopedTestRegistry registry;
  HKEY key = nullptr;
};

struct TypeCase {
  const char* label;
  DWORD type;
  std::vector<BYTE> data;
};

TEST_F(RegistryValues, EveryTypeReadsBackAsWritten) {
  const DWORD dword = 0x1F;
  const ULONGLONG qword = 0x0102030405060708ull;
  // Text with NULs gets an explicit length, because a view made from a plain literal stops at the
  // first NUL. "Veltrix" with its terminator is 7 + 1 = 8 units.
  const TypeCase cases[] = {
      {"REG_SZ with its NUL", REG_SZ, WideBytes(std::u16string_view(u"Veltrix\0", 8))},
      {"REG_SZ without NUL", REG_SZ, WideBytes(u"bare")},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, WideBytes(std::u16string_view(u"%HOME%\\x\0", 10))},
      {"REG_MULTI_SZ", REG_MULTI_SZ, WideBytes(std::u16string_view(u"a\0bc\0\0", 6))},
      {"REG_DWORD", REG_DWORD, Bytes(&dword, 4)},
      {"REG_QWORD", REG_QWORD, Bytes(&qword, 8)},
      {"REG_BINARY", REG_BINARY, {0x00, 0xFF, 0x10}},
      {"REG_BINARY empty", REG_BINARY, {}},
      {"REG_NONE", REG_NONE, {0x01}},
      {"an unnamed type", 0x1234, {0xAA, 0xBB}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // All cases write the same name, so from the second on each one also replaces a value of
    // another type or size.
    ASSERT_EQ(Set(u"Value", c.type, c.data), ERROR_SUCCESS);
    DWORD type = 0xFFFF;
    DWORD size = 0;
    // A null buffer asks for the size alone. The name differs from the written one in case here
    // and again below, so the lookup must ignore case.
    ASSERT_EQ(RegQueryValueExW(key, u"value", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(size, c.data.size());
    // The extra byte keeps the pointer non-null for the empty value. The call is still told the
    // exact size, so an exact fit has to be accepted.
    std::vector<BYTE> back(size + 1, 0xCC);
    ASSERT_EQ(RegQueryValueExW(key, u"VALUE", nullptr, &type, back.data(), &size), ERROR_SUCCESS);
    back.resize(size);
    EXPECT_EQ(back, c.data);
  }
}

TEST_F(RegistryValues, ATooSmallBufferGetsMoreDataWithTheSizeAndIsLeftAlone) {
  ASSERT_EQ(Set(u"Name", REG_SZ, WideBytes(std::u16string_view(u"Veltrix\0", 8))), ERROR_SUCCESS);
  BYTE buffer[8];
  std::memset(buffer, 0xCC, sizeof buffer);
  DWORD size = sizeof buffer;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  // The 8 units take 16 bytes, twice the buffer. The needed size and the type are reported
  // although the call fails.
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(type, REG_SZ);
  // The filler must be intact: no part of the value is copied when the whole doesn't fit.
  for (BYTE b : buffer) EXPECT_EQ(b, 0xCC);
}

TEST_F(RegistryValues, MissingValuesAndBadArguments) {
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A null name means the default value, which nothing has set yet.
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  BYTE data[4];
  // A buffer without a size is refused, because the call couldn't know how much it may write.
  EXPECT_EQ(RegQueryValueExW(key, u"x", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
  DWORD reserved = 0;
  // The reserved pointer itself must be null; pointing it at a zero isn't enough.
  EXPECT_EQ(RegQueryValueExW(key, u"x", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteValueW(key, u"Missing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, TheDefaultValueIsTheEmptyName) {
  // Written under a null name, then queried and deleted under "", and finally missed under null:
  // both spellings reach the same value. Its 5 units make 10 bytes.
  ASSERT_EQ(Set(nullptr, REG_SZ, WideBytes(std::u16string_view(u"dflt\0", 5))), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(RegDeleteValueW(key, u""), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, ValuesEnumerateInCreationOrderAndKeepTheirPlace) {
  const DWORD one = 1;
  for (const char16_t* name : {u"zeta", u"Alpha", u"mid"}) ASSERT_EQ(Set(name, REG_DWORD, Bytes(&one, 4)), ERROR_SUCCESS);
  ASSERT_EQ(Set(u"ZETA", REG_BINARY, {9}), ERROR_SUCCESS);  // an update keeps the stored name and place
  std::vector<std::u16string> names;
  std::vector<DWORD> types;
  WCHAR name[32];
  for (DWORD i = 0;; ++i) {
    // The count goes in as the buffer's capacity and comes out as the name's length without the
    // NUL, so it must be set again for each value.
    DWORD cch = 32;
    DWORD type = 0;
    const LSTATUS rc = RegEnumValueW(key, i, name, &cch, nullptr, &type, nullptr, nullptr);
    // This is the only normal way out of the loop; another error ends the test at the assertion
    // below.
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    names.emplace_back(name, cch);
    types.push_back(type);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"zeta", u"Alpha", u"mid"}));
  EXPECT_EQ(types, (std::vector<DWORD>{REG_BINARY, REG_DWORD, REG_DWORD}));
}

TEST_F(RegistryValues, EnumValueReportsSmallBuffers) {
  ASSERT_EQ(Set(u"Named", REG_BINARY, {1, 2, 3, 4, 5}), ERROR_SUCCESS);
  WCHAR name[8];
  DWORD cch = 5;  // "Named" needs 6
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  BYTE data[2];
  DWORD size = sizeof data;
  // The name now has enough room, so the second ERROR_MORE_DATA can come only from the data: 5
  // bytes for a buffer of 2.
  cch = 8;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
}

TEST_F(RegistryValues, QueryInfoKeyCountsAndMeasures) {
  HKEY child = nullptr;
  RegCreateKeyW(key, u"LongestChild", &child);
  RegCloseKey(child);
  RegCreateKeyW(key, u"c", &child);
  RegCloseKey(child);
  ASSERT_EQ(Set(u"LongestValueName", REG_BINARY, {1}), ERROR_SUCCESS);
  ASSERT_EQ(Set(u"v", REG_BINARY, std::vector<BYTE>(300, 7)), ERROR_SUCCESS);
  DWORD subkeys = 0, maxSubkey = 0, values = 0, maxValueName = 0, maxValue = 0;
  FILETIME written{};
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxValueName,
                             &maxValue, nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 2u);
  // Name lengths leave out the NUL: "LongestChild" has 12 units.
  EXPECT_EQ(maxSubkey, 12u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxValueName, 16u);
  // Each maximum is taken on its own. The longest data, 300 bytes, belongs to "v", and the longest
  // name to the other value.
  EXPECT_EQ(maxValue, 300u);
  // Only the high half is tested. It advances about every 429 seconds and is nonzero for a
  // present-day time, while the low half may happen to be zero.
  EXPECT_NE(written.dwHighDateTime, 0u);
}

TEST_F(RegistryValues, LimitsOnDataAndNames) {
  // The limit is inclusive: one byte above it is refused, and after pop_back the exact limit is
  // accepted.
  std::vector<BYTE> big(REG_MAX_DATA_BYTES + 1, 0);
  EXPECT_EQ(Set(u"big", REG_BINARY, big), ERROR_INVALID_PARAMETER);
  big.pop_back();
  EXPECT_EQ(Set(u"big", REG_BINARY, big), ERROR_SUCCESS);
  const std::u16string longName(REG_MAX_VALUE_NAME_CHARS + 1, u'n');
  EXPECT_EQ(Set(longName.c_str(), REG_BINARY, {1}), ERROR_INVALID_PARAMETER);
  // A null pointer is an error only when bytes are claimed; with size 0 it stores an empty value.
  EXPECT_EQ(RegSetValueExW(key, u"null", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExW(key, u"null", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
}

// For a failing case only rc is compared; the loop skips type and data, which are left as 0 and
// empty.
struct GetCase {
  const char* label;
  const char16_t* value;
  DWORD flags;
  LSTATUS rc;
  DWORD type;
  std::vector<BYTE> data;
};

TEST_F(RegistryValues, GetValueFiltersTerminatesAndExpands) {
  const DWORD dword = 5;
  ::setenv("ZEL_REG_TEST_DIR", "/srv/x", 1);
  ASSERT_EQ(Set(u"dw", REG_DWORD, Bytes(&dword, 4)), ERROR_SUCCESS);
  // A value may be stored with a size that doesn't suit its type. The mismatch is reported on
  // reading, when a DWORD is asked for.
  ASSERT_EQ(Set(u"short", REG_DWORD, {1, 2}), ERROR_SUCCESS);
  ASSERT_EQ(Set(u"bin4", REG_BINARY, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(Set(u"bare", REG_SZ, WideBytes(u"ab")), ERROR_SUCCESS);
  ASSERT_EQ(Set(u"exp", REG_EXPAND_SZ, WideBytes(std::u16string_view(u"%ZEL_REG_TEST_DIR%\\y\0", 21))),
            ERROR_SUCCESS);
  ASSERT_EQ(Set(u"multi", REG_MULTI_SZ, WideBytes(u"a")), ERROR_SUCCESS);
  // RRF_RT_REG_DWORD goes by the stored type, while RRF_RT_DWORD also takes binary data but
  // insists on 4 bytes. Strings come back terminated even if stored bare: "ab" grows from 4 to 6
  // bytes, and the multi string "a" gets two NULs. An expanded string is reported as REG_SZ, so
  // asking for the expand type requires RRF_NOEXPAND.
  const GetCase cases[] = {
      {"dword as dword", u"dw", RRF_RT_REG_DWORD, ERROR_SUCCESS, REG_DWORD, Bytes(&dword, 4)},
      {"dword as string", u"dw", RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, 0, {}},
      {"short dword", u"short", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0, {}},
      {"4-byte binary as RRF_RT_DWORD", u"bin4", RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY, {1, 0, 0, 0}},
      {"string gets its NUL", u"bare", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, WideBytes(std::u16string_view(u"ab\0", 3))},
      {"expand string expanded", u"exp", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ,
       WideBytes(std::u16string_view(u"/srv/x\\y\0", 9))},
      {"expand string kept", u"exp", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, ERROR_SUCCESS, REG_EXPAND_SZ,
       WideBytes(std::u16string_view(u"%ZEL_REG_TEST_DIR%\\y\0", 21))},
      {"expand type without NOEXPAND", u"exp", RRF_RT_REG_EXPAND_SZ, ERROR_INVALID_PARAMETER, 0, {}},
      {"multi string terminated twice", u"multi", RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS, REG_MULTI_SZ,
       WideBytes(std::u16string_view(u"a\0\0", 3))},
      {"missing", u"nothing", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, 0, {}},
      {"no type asked", u"dw", 0, ERROR_INVALID_PARAMETER, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DWORD type = 0;
    BYTE buffer[64];
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Veltrix", c.value, c.flags, &type, buffer, &size), c.rc);
    if (c.rc != ERROR_SUCCESS) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(Bytes(buffer, size), c.data);
    DWORD probed = 0;
    // The probe goes through the open key with a null subkey, whereas the read above named the
    // path from the root; both must find the same value.
    EXPECT_EQ(RegGetValueW(key, nullptr, c.value, c.flags, nullptr, nullptr, &probed), ERROR_SUCCESS);
    // The probed size is that of the result, not of the stored data: the expandable string takes
    // 42 bytes in storage but 18 once expanded.
    EXPECT_EQ(probed, c.data.size());
  }
  ::unsetenv("ZEL_REG_TEST_DIR");
}

TEST_F(RegistryValues, GetValueZeroesOnFailureWhenAsked) {
  ASSERT_EQ(Set(u"long", REG_BINARY, std::vector<BYTE>(16, 1)), ERROR_SUCCESS);
  BYTE buffer[8];
  std::memset(buffer, 0xCC, sizeof buffer);
  DWORD size = sizeof buffer;
  EXPECT_EQ(RegGetValueW(key, nullptr, u"long", RRF_RT_ANY | RRF_ZEROONFAILURE, nullptr, buffer, &size),
            ERROR_MORE_DATA);
  // The needed size is still reported although the buffer is cleared, so a caller can allocate and
  // try again.
  EXPECT_EQ(size, 16u);
  for (BYTE b : buffer) EXPECT_EQ(b, 0);
}

TEST_F(RegistryValues, ShellHelpersCreateTheKeyAndReadBack) {
  const DWORD v = 42;
  // Neither New nor Deeper exists yet, so one call has to create both levels before it stores the
  // value.
  ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\Veltrix\\New\\Deeper", u"Answer", REG_DWORD, &v, 4),
            ERROR_SUCCESS);
  DWORD type = 0, got = 0, size = 4;
  ASSERT_EQ(SHGetValueW(HKEY_CURRENT_USER, u"software\\veltrix\\new\\deeper", u"answer", &type, &got, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(got, 42u);
  // A missing key gives the same code as a missing value, so callers can't tell the two apart by
  // it.
  EXPECT_EQ(SHGetValueW(HKEY_CURRENT_USER, u"Software\\Veltrix\\Nowhere", u"answer", &type, &got, &size),
            ERROR_FILE_NOT_FOUND);
}

}  // namespace
