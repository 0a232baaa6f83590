// CBTCfgIterator and its subclasses: lazy open, order, count, and each subclass's key and root.
#include "config/settings_iterators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Collects the names an iterator gives until GetNext answers false, so one call uses up the walk.
// The tests use it to compare the iterators with the keys they created: the base class is checked
// for missing keys, order and counting, and the subclasses run through a table that pairs each
// with its root and path. The auto-connect iterator has a test of its own, because its GetNext can
// also give numbers.
std::vector<std::u16string> Walk(CBTCfgIterator& it) {
  std::vector<std::u16string> names;
  WCHAR name[CFG_KEY_CHARS];
  while (it.GetNext(name)) names.emplace_back(name);
  return names;
}

TEST(CfgIterator, MissingKeyGivesNothingAndCountZero) {
  zel::registry::ScopedTestRegistry reg;
  CBTCfgIterator it(u"Software\\Veltrix\\Nothing");
  WCHAR name[CFG_KEY_CHARS];
  EXPECT_FALSE(it.GetNext(name));
  EXPECT_EQ(it.GetCount(), 0u);
}

TEST(CfgIterator, OpenIsRetriedAfterTheKeyAppears) {
  zel::registry::ScopedTestRegistry reg;
  CBTCfgIterator it(u"Software\\Veltrix\\Later");
  WCHAR name[CFG_KEY_CHARS];
  EXPECT_FALSE(it.GetNext(name));
  // The same iterator is used again after its first failure. A failed open must not be remembered,
  // or the new subkey would never be found.
  CreateKey(HKEY_CURRENT_USER, u"Software\\Veltrix\\Later\\A");
  ASSERT_TRUE(it.GetNext(name));
  EXPECT_EQ(std::u16string(name), u"A");
}

TEST(CfgIterator, WalksEverySubkeyOnceAndCountsWithoutMoving) {
  zel::registry::ScopedTestRegistry reg;
  for (const char16_t* n : {u"0002", u"0001", u"b", u"A"})
    CreateKey(HKEY_CURRENT_USER, std::u16string(u"Software\\Veltrix\\List\\") + n);
  CBTCfgIterator it(u"Software\\Veltrix\\List");
  // Counting before the walk must not move the position: all four names still follow. The count
  // after the walk shows that reaching the end does not change it either.
  EXPECT_EQ(it.GetCount(), 4u);
  const auto names = Walk(it);
  // The order is that of the registry's own enumeration, not the order in which the keys were
  // created.
  EXPECT_EQ(names, SubkeyNames(HKEY_CURRENT_USER, u"Software\\Veltrix\\List"));
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(it.GetCount(), 4u);
}

// The iterator comes from a function because the constructors differ: the service cache needs a
// device address. It also means that each one is built inside its test, after the test registry is
// in place.
struct IteratorCase {
  const char* label;
  std::function<std::unique_ptr<CBTCfgIterator>()> make;
  HKEY root;
  std::u16string path;
};

class IteratorSubclasses : public ::testing::TestWithParam<IteratorCase> {};

TEST_P(IteratorSubclasses, WalkTheirOwnKeyUnderTheirRoot) {
  zel::registry::ScopedTestRegistry reg;
  const IteratorCase& c = GetParam();
  // Each hive gets a different name under the same path, 7 in the right one and 8 in the other. A
  // walk of the wrong root would therefore give 8, not just an empty list.
  CreateKey(c.root, c.path + u"\\7");
  // The same path in the other hive must not be seen.
  CreateKey(c.root == HKEY_LOCAL_MACHINE ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, c.path + u"\\8");
  auto it = c.make();
  EXPECT_EQ(std::u16string(it->m_szKeyPath), c.path);
  EXPECT_EQ(it->m_hBaseKey, c.root);
  EXPECT_EQ(Walk(*it), std::vector<std::u16string>{u"7"});
}

// The bytes appear in the service cache path in array order, as two lower-case hex digits each
// with colons between them, so 0x1a becomes 1a.
const BYTE kDevice[6] = {0x00, 0x1a, 0x7d, 0xda, 0x71, 0x13};

INSTANTIATE_TEST_SUITE_P(
    Table, IteratorSubclasses,
    ::testing::Values(
        IteratorCase{"services", [] { return std::make_unique<CBTServiceCfgIterator>(); }, HKEY_CURRENT_USER,
                     u"Software\\Veltrix\\BTConfig\\Services"},
        IteratorCase{"apps", [] { return std::make_unique<CBTAppsCfgIterator>(); }, HKEY_CURRENT_USER,
                     u"Software\\Veltrix\\BTConfig\\Applications"},
        IteratorCase{"installed_pims", [] { return std::make_unique<CBTInstalledPimCfgIterator>(); },
                     HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\Pims\\Installed"},
        IteratorCase{"custom_apps", [] { return std::make_unique<CBTCustomAppsCfgIterator>(); }, HKEY_LOCAL_MACHINE,
                     u"Software\\Veltrix\\Install\\CustomApps"},
        IteratorCase{"connections", [] { return std::make_unique<CBTConnectionInfoCfgIterator>(); },
                     HKEY_CURRENT_USER, u"Software\\Veltrix\\Connections"},
        IteratorCase{"auto_connect", [] { return std::make_unique<CBTAutoConnectIterator>(); }, HKEY_CURRENT_USER,
                     u"Software\\Veltrix\\BTConfig\\AutoConnect"},
        IteratorCase{"service_cache", [] { return std::make_unique<CBTServiceCacheCfgIterator>(kDevice); },
                     HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\BTConfig\\Devices\\00:1a:7d:da:71:13"}),
    [](const ::testing::TestParamInfo<IteratorCase>& info) { return std::string(info.param.label); });

TEST(AutoConnectIterator, GivesEntryNumbersAndSkipsOtherNames) {
  zel::registry::ScopedTestRegistry reg;
  // The padding does not matter: 0003 gives 3 and 12 gives 12. "name" is no number and must be
  // passed over without ending the loop early.
  for (const char16_t* n : {u"0003", u"12", u"name"})
    CreateKey(HKEY_CURRENT_USER, std::u16string(u"Software\\Veltrix\\BTConfig\\AutoConnect\\") + n);
  CBTAutoConnectIterator it;
  std::vector<DWORD> numbers;
  DWORD n = 0;
  while (it.GetNext(n)) numbers.push_back(n);
  // Sorted first, so the test does not depend on the order of enumeration.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<DWORD>{3, 12}));
}

TEST(CfgIterator, PathTooLongForItsFieldFindsNothing) {
  zel::registry::ScopedTestRegistry reg;
  // With CFG_KEY_CHARS characters no room is left for the terminator. The iterator then behaves as
  // if the key were missing; a shortened path could have led to another key.
  const std::u16string longPath(CFG_KEY_CHARS, u'a');
  CBTCfgIterator it(longPath.c_str());
  WCHAR name[CFG_KEY_CHARS];
  EXPECT_FALSE(it.GetNext(name));
  EXPECT_EQ(it.GetCount(), 0u);
}

}  // namespace
