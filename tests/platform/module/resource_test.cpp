// Strings, dialog templates, raw data and resource enumeration of loaded modules.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "platform/module/resource.h"

namespace zel::module {
namespace {

// Reads strings, dialog bytes, custom data and icon group names back out of registered modules.
// The fixture fills one module with resources chosen for their edge cases, loads it as a data
// file, and sets a main module with a single string of its own. Lookups go from FindResourceW to
// SizeofResource, or on to LoadResource and LockResource, and must pass the same module at each
// step. Enumeration instead hands each name to a callback, which collects into an object passed
// through the LONG_PTR parameter.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModuleTable();
    Resources r;
    // The empty string checks that it is treated as missing, and 65535 is the highest id a 16-bit
    // number can hold.
    r.strings = {{100, u"Hello"}, {101, u""}, {65535, u"last"}};
    // Listed out of order on purpose, so the enumeration test can tell id order from registration
    // order.
    r.icons = {{300, {1}}, {7, {2}}, {42, {}}};
    r.dialogs = {{200, {0x01, 0x00, 0xFF, 0xFF}}};
    // Each entry gives the type first and then the name, the reverse of FindResourceW's arguments.
    r.data = {{ResourceId(u"Scenario"), ResourceId(u"Default"), {'j', 's', 'o', 'n'}},
              {ResourceId(kRcDataType), ResourceId(WORD{5}), {}}};
    RegisterModule(u"zelres.dll", {}, std::move(r));
    SetMainModule(u"C:\\app\\main.exe", {.strings = {{1, u"main string"}}});
    // Loaded as data only, which is enough for reading resources.
    m_module = LoadLibraryExW(u"zelres.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override { ResetModuleTable(); }
  HMODULE m_module = nullptr;
};

TEST_F(ResourceTest, LoadStringCopiesAndTruncatesLikeWindows) {
  // The buffer size counts the NUL: with 5, "Hello" becomes "Hell" and the result is 4; with 1
  // only the NUL fits and the result is 0.
  struct Case {
    int cch;
    int expectedCount;
    std::u16string expectedText;
  } cases[] = {{64, 5, u"Hello"}, {6, 5, u"Hello"}, {5, 4, u"Hell"}, {2, 1, u"H"}, {1, 0, u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cch);
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(LoadStringW(m_module, 100, buffer, c.cch), c.expectedCount);
    EXPECT_EQ(std::u16string(buffer), c.expectedText);
  }
}

TEST_F(ResourceTest, LoadStringWithZeroLengthGivesAReadOnlyPointer) {
  LPCWSTR text = nullptr;
  // With length 0 the buffer argument is taken as the address of a pointer, which is set to the
  // stored text. The returned length then marks the end, so the checks do not rely on a NUL.
  EXPECT_EQ(LoadStringW(m_module, 100, reinterpret_cast<LPWSTR>(&text), 0), 5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, 5), u"Hello");
  EXPECT_EQ(LoadStringW(m_module, 65535, reinterpret_cast<LPWSTR>(&text), 0), 4);
  EXPECT_EQ(std::u16string(text, 4), u"last");
}

TEST_F(ResourceTest, MissingOrEmptyStringGivesZero) {
  WCHAR buffer[16] = u"untouched";
  // 99 does not exist and 101 is empty; both return 0 with the same error and leave the buffer as
  // it was.
  for (UINT id : {UINT{99}, UINT{101}}) {
    SetLastError(0);
    EXPECT_EQ(LoadStringW(m_module, id, buffer, 16), 0) << id;
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  }
  EXPECT_EQ(std::u16string(buffer), u"untouched");
}

TEST_F(ResourceTest, NullInstanceReadsTheMainModule) {
  WCHAR buffer[32];
  EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 32), 11);
  EXPECT_EQ(std::u16string(buffer), u"main string");
  // String 100 exists only in the other module, so a null instance does not search beyond the main
  // one.
  EXPECT_EQ(LoadStringW(nullptr, 100, buffer, 32), 0);
}

TEST_F(ResourceTest, FreedModuleHasNoResources) {
  // The handle is used again after the free on purpose, to see each lookup refuse it.
  FreeLibrary(m_module);
  WCHAR buffer[16];
  EXPECT_EQ(LoadStringW(m_module, 100, buffer, 16), 0);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  EXPECT_EQ(FindResourceW(m_module, MAKEINTRESOURCEW(200), RT_DIALOG), nullptr);
  m_module = nullptr;
}

TEST_F(ResourceTest, DialogTemplateLoadsWithItsBytes) {
  HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(200), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(m_module, found), 4u);
  HGLOBAL loaded = LoadResource(m_module, found);
  ASSERT_NE(loaded, nullptr);
  const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
  ASSERT_NE(bytes, nullptr);
  // Compares raw bytes, so the zero in second place does not end the data early.
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), (std::vector<BYTE>{0x01, 0x00, 0xFF, 0xFF}));
}

TEST_F(ResourceTest, NamedTypesAndNamesMatchCaseInsensitivelyAndByNumberForm) {
  // Name comes before type here, and both differ in case from how they were registered.
  HRSRC found = FindResourceW(m_module, u"DEFAULT", u"scenario");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(m_module, found), 4u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(m_module, found)), "json", 4), 0);
  // A '#' followed by decimal digits means the same as the numeric id, so "#5" finds the very
  // handle that MAKEINTRESOURCEW(5) does.
  HRSRC byNumber = FindResourceW(m_module, u"#5", RT_RCDATA);
  ASSERT_NE(byNumber, nullptr);
  EXPECT_EQ(byNumber, FindResourceW(m_module, MAKEINTRESOURCEW(5), RT_RCDATA));
  EXPECT_EQ(SizeofResource(m_module, byNumber), 0u);
  EXPECT_NE(LoadResource(m_module, byNumber), nullptr);  // empty data still has an address
}

TEST_F(ResourceTest, FindResourceTellsMissingTypeFromMissingName) {
  // Id 201 fails on its name because the module does have dialogs. RT_ICON fails on its type
  // because the icons are registered under RT_GROUP_ICON. A null or empty name is rejected as an
  // argument.
  struct Case {
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  } cases[] = {{MAKEINTRESOURCEW(201), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
               {MAKEINTRESOURCEW(200), RT_ICON, ERROR_RESOURCE_TYPE_NOT_FOUND},
               {u"other", u"scenario", ERROR_RESOURCE_NAME_NOT_FOUND},
               {nullptr, RT_DIALOG, ERROR_INVALID_PARAMETER},
               {u"", RT_DIALOG, ERROR_INVALID_PARAMETER}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(m_module, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(ResourceTest, ResourceHandleOfAnotherModuleIsRefused) {
  HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(200), RT_DIALOG);
  // Null means the main module, which does not own this handle.
  EXPECT_EQ(LoadResource(nullptr, found), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SizeofResource(nullptr, found), 0u);
  EXPECT_EQ(LoadResource(m_module, nullptr), nullptr);
}

// The default limit is never reached in practice, so the enumeration runs to its end unless a test
// lowers it.
struct Enumerated {
  std::vector<WORD> numbers;
  size_t stopAfter = SIZE_MAX;
};

// The name arrives as a number stored in the pointer and must not be read as text. With stopAfter
// at 2, the first call sees 1 < 2 and continues; the second sees 2 < 2 and returns FALSE, so the
// second entry is still recorded.
BOOL Collect(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* seen = reinterpret_cast<Enumerated*>(param);
  EXPECT_TRUE(IS_INTRESOURCE(name));
  seen->numbers.push_back(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
  return seen->numbers.size() < seen->stopAfter;
}

TEST_F(ResourceTest, EnumResourceNamesListsIconGroupsInIdOrder) {
  Enumerated seen;
  EXPECT_TRUE(EnumResourceNamesW(m_module, RT_GROUP_ICON, &Collect, reinterpret_cast<LONG_PTR>(&seen)));
  EXPECT_EQ(seen.numbers, (std::vector<WORD>{7, 42, 300}));
}

TEST_F(ResourceTest, EnumResourceNamesStopsWhenTheCallbackSaysSo) {
  Enumerated seen;
  seen.stopAfter = 2;
  // A stop by the callback makes the whole call return FALSE, with an error of its own that tells
  // it from a real failure.
  EXPECT_FALSE(EnumResourceNamesW(m_module, RT_GROUP_ICON, &Collect, reinterpret_cast<LONG_PTR>(&seen)));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_ENUM_USER_STOP);
  EXPECT_EQ(seen.numbers, (std::vector<WORD>{7, 42}));
}

TEST_F(ResourceTest, EnumResourceNamesOfAMissingTypeFails) {
  Enumerated seen;
  EXPECT_FALSE(EnumResourceNamesW(m_module, RT_ICON, &Collect, reinterpret_cast<LONG_PTR>(&seen)));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  // The callback is not called at all when the type is missing.
  EXPECT_TRUE(seen.numbers.empty());
}

// Copies the name as NUL-terminated text, so it suits only types whose entries have text names; a
// numeric id would be read as an address.
BOOL CollectNames(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(name);
  return TRUE;
}

TEST_F(ResourceTest, EnumResourceNamesGivesNamedEntriesAsText) {
  std::vector<std::u16string> names;
  EXPECT_TRUE(EnumResourceNamesW(m_module, u"Scenario", &CollectNames, reinterpret_cast<LONG_PTR>(&names)));
  // Registered as "Default" but reported in upper case.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"DEFAULT"}));
}

}  // namespace
}  // namespace zel::module
