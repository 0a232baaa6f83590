// GetNextFreeSubkey with a given name, key copies and deletions.
#include "config/settings_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings_base.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Checks the registry helpers beneath the settings classes: creating a named subkey, copying a key
// with or without its subkeys, and deleting one subkey or a whole branch. The copy tests seed a
// source key, open both keys, run the copy, close the handles and then look at the target by path.
// The deletion tests also check what must survive. Each registry test works in its own test
// registry, so the shared paths do not collide.
constexpr char16_t kSource[] = u"Software\\Veltrix\\Source";
constexpr char16_t kTarget[] = u"Software\\Veltrix\\Target";

// Creates the key if it is missing, which is how the target comes into being. The caller must
// close the handle. A failure is recorded but does not stop the test, and the result is then null.
HKEY Open(HKEY hive, const std::u16string& path) {
  HKEY hKey = nullptr;
  EXPECT_EQ(RegCreateKeyExW(hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                            nullptr),
            ERROR_SUCCESS);
  return hKey;
}

TEST(GetNextFreeSubkey, GivenNameIsCreatedAndKept) {
  zel::registry::ScopedTestRegistry reg;
  WCHAR name[CFG_KEY_CHARS] = u"Named";
  EXPECT_EQ(GetNextFreeSubkey(name, kSource, HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Named");
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::u16string(kSource) + u"\\Named"));
}

TEST(GetNextFreeSubkey, FailureEmptiesTheName) {
  zel::registry::ScopedTestRegistry reg;
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  // The name starts filled, so the empty string afterwards proves that the failing call cleared
  // it; a caller cannot mistake it for a created key.
  WCHAR name[CFG_KEY_CHARS] = u"Named";
  EXPECT_EQ(GetNextFreeSubkey(name, kSource, HKEY_LOCAL_MACHINE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(name[0], 0);
}

TEST(CopyKeyTree, CopiesValuesOfEveryTypeAndEverySubkey) {
  zel::registry::ScopedTestRegistry reg;
  SetDword(HKEY_CURRENT_USER, kSource, u"Dw", 17);
  SetValue(HKEY_CURRENT_USER, kSource, u"Sz", REG_SZ, WideBytes(u"text", true));
  SetValue(HKEY_CURRENT_USER, kSource, u"Multi", REG_MULTI_SZ, WideBytes(u"a", true));
  // Larger than the usual 1040-byte buffer: must still arrive whole.
  const std::vector<BYTE> big(5000, 0x5A);
  SetValue(HKEY_CURRENT_USER, kSource, u"Big", REG_BINARY, big);
  // The value lies two levels down and Child holds none of its own, so the copy must descend
  // through a key without values to reach it.
  SetDword(HKEY_CURRENT_USER, std::u16string(kSource) + u"\\Child\\Grandchild", u"Deep", 3);

  HKEY hSource = Open(HKEY_CURRENT_USER, kSource);
  HKEY hTarget = Open(HKEY_CURRENT_USER, kTarget);
  CopyKeyTree(hSource, hTarget);
  // The handles stay with the test; CopyKeyTree is given open keys and the test closes them
  // itself.
  RegCloseKey(hSource);
  RegCloseKey(hTarget);

  for (const char16_t* name : {u"Dw", u"Sz", u"Multi", u"Big"}) {
    const auto from = GetValue(HKEY_CURRENT_USER, kSource, name);
    const auto to = GetValue(HKEY_CURRENT_USER, kTarget, name);
    ASSERT_TRUE(to.has_value());
    // Type and raw bytes are compared separately, since equal bytes stored under another type
    // would read back differently.
    EXPECT_EQ(to->type, from->type);
    EXPECT_EQ(to->data, from->data);
  }
  const auto deep = GetValue(HKEY_CURRENT_USER, std::u16string(kTarget) + u"\\Child\\Grandchild", u"Deep");
  ASSERT_TRUE(deep.has_value());
  // The DWORD 3 as stored, low byte first.
  EXPECT_EQ(deep->data, (std::vector<BYTE>{3, 0, 0, 0}));
}

TEST(CopyKeyValues, LeavesSubkeysBehind) {
  zel::registry::ScopedTestRegistry reg;
  SetDword(HKEY_CURRENT_USER, kSource, u"Dw", 1);
  CreateKey(HKEY_CURRENT_USER, std::u16string(kSource) + u"\\Child");
  HKEY hSource = Open(HKEY_CURRENT_USER, kSource);
  HKEY hTarget = Open(HKEY_CURRENT_USER, kTarget);
  CopyKeyValues(hSource, hTarget);
  RegCloseKey(hSource);
  RegCloseKey(hTarget);
  EXPECT_TRUE(GetValue(HKEY_CURRENT_USER, kTarget, u"Dw").has_value());
  // Child exists in the source, so an empty list shows that the values-only copy did not create
  // it.
  EXPECT_TRUE(SubkeyNames(HKEY_CURRENT_USER, kTarget).empty());
}

TEST(DeleteCfgSubKey, ReportsTheDeletionsOwnResult) {
  zel::registry::ScopedTestRegistry reg;
  CreateKey(HKEY_CURRENT_USER, std::u16string(kSource) + u"\\Leaf");
  CreateKey(HKEY_CURRENT_USER, std::u16string(kSource) + u"\\Parent\\Child");
  EXPECT_EQ(DeleteCfgSubKey(u"Leaf", kSource, HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::u16string(kSource) + u"\\Leaf"));
  // A key that still has subkeys cannot be deleted by the plain call. The test asks only for some
  // error, then checks that the branch is still there.
  EXPECT_NE(DeleteCfgSubKey(u"Parent", kSource, HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::u16string(kSource) + u"\\Parent\\Child"));
  // Here the parent is missing, and that is reported as not found instead of passing as already
  // deleted.
  EXPECT_EQ(DeleteCfgSubKey(u"Leaf", u"Software\\Veltrix\\Missing", HKEY_CURRENT_USER), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DeleteCfgSubKey(u"", kSource, HKEY_CURRENT_USER), ERROR_INVALID_PARAMETER);
}

TEST(DeleteCfgKeyTree, DeletesTheSubkeyWithEverythingBelowOnly) {
  zel::registry::ScopedTestRegistry reg;
  CreateKey(HKEY_CURRENT_USER, std::u16string(kSource) + u"\\Parent\\Child\\Deeper");
  CreateKey(HKEY_CURRENT_USER, std::u16string(kSource) + u"\\Sibling");
  // Parent goes together with Child and Deeper, where the plain deletion above was refused.
  // Sibling must be the only name left.
  EXPECT_EQ(DeleteCfgKeyTree(u"Parent", kSource, HKEY_CURRENT_USER, KEY_WRITE), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kSource), std::vector<std::u16string>{u"Sibling"});
  // An empty name would be the parent itself.
  EXPECT_EQ(DeleteCfgKeyTree(u"", kSource, HKEY_CURRENT_USER, KEY_WRITE), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kSource));
}

TEST(IsWow64Cached, NativeProcessWithoutTheLookupIsNotWow64) {
  EXPECT_FALSE(IsWow64Cached());
  // Without WOW64 the access masks are the plain ones, with no registry view flag added.
  EXPECT_EQ(CfgReadAccess(), KEY_READ);
  EXPECT_EQ(CfgWriteAccess(), KEY_WRITE);
}

}  // namespace
