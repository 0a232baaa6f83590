// The narrow forms: names and string data converted through the ANSI code page (1252 here).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "platform/text/code_page.h"

using zel::registry::ScopedTestRegistry;

namespace {

// Mixes the A and W forms of the registry calls on the same keys, so names and strings cross
// between code page 1252 and UTF-16 in both directions. The code page is set before each test body
// because the byte literals stand for the expected letters only under 1252. One test writes narrow
// and reads back both ways; the other creates a wide name and lists it narrow. Sizes count bytes
// for value data and characters for key names.
class RegistryNarrow : public ::testing::Test {
 protected:
  void SetUp() override { zel::text::SetAnsiCodePage(1252); }
  ScopedTestRegistry registry;
};

TEST_F(RegistryNarrow, NamesAndStringsPassThroughTheAnsiCodePage) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Caf\xE9", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const char text[] = "\xE9t\xE9";  // with its NUL: 4 bytes
  ASSERT_EQ(RegSetValueExA(key, "N\xE4me", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 4), ERROR_SUCCESS);
  const DWORD number = 9;
  ASSERT_EQ(RegSetValueExA(key, "num", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  RegCloseKey(key);

  // Byte E9 became U+00E9, and the open asks for U+00C9, so ignoring case has to work beyond ASCII
  // too.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\CAF\u00c9", 0, KEY_READ, &key), ERROR_SUCCESS);
  WCHAR wide[8];
  DWORD size = sizeof wide;
  ASSERT_EQ(RegQueryValueExW(key, u"n\u00e4me", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
  // Four narrow bytes became four UTF-16 units of 2 bytes each, NUL included.
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(std::u16string(wide), u"\u00e9t\u00e9");
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\caf\xE9", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD type = 0;
  size = 0;
  ASSERT_EQ(RegQueryValueExA(key, "N\xC4ME", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // The size query answers in converted bytes, 4, not the 8 that the wide form reports.
  EXPECT_EQ(size, 4u);
  char narrow[4] = {'x', 'x', 'x', 'x'};
  // One byte short, as the text needs 3 and its NUL. The call must fail, report 4 and leave the
  // buffer alone.
  size = 3;
  EXPECT_EQ(RegQueryValueExA(key, "N\xE4me", nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(narrow[0], 'x');
  // No reset of the size is needed: the failed call has just stored the required 4 in it.
  ASSERT_EQ(RegQueryValueExA(key, "N\xE4me", nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size), ERROR_SUCCESS);
  EXPECT_STREQ(narrow, text);
  DWORD got = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueExA(key, "num", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  // Number data is not converted, so the DWORD comes back with the same value.
  EXPECT_EQ(got, 9u);
  EXPECT_EQ(RegDeleteValueA(key, "N\xE4me"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "N\xE4me", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryNarrow, EnumeratesNamesInTheAnsiCodePage) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Enum\\\u00c5land", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Enum", 0, KEY_READ, &key), ERROR_SUCCESS);
  char name[16];
  DWORD cch = 5;  // "\xC5land" needs 6 with its NUL
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = sizeof name;
  ASSERT_EQ(RegEnumKeyExA(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // The length excludes the NUL, while the buffer needs 6 for this name.
  EXPECT_EQ(cch, 5u);
  EXPECT_STREQ(name, "\xC5land");
  EXPECT_EQ(RegEnumKeyExA(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

}  // namespace
