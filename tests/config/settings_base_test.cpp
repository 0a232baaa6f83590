// CBTCfg: numbering of new entries, reads of missing keys, SaveAs, refused keys and the
// base-level versus derived-level comparison and copy.
#include "config/settings_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/service_cache_settings.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Exercises the common base of the stored settings through a small subclass with one DWORD value,
// and through the service cache entry for comparison and copy. Save picks a number when the entry
// has no name, then the subclass's PutAll writes the value; Read brings it back through GetAll.
// The registry tests each work in their own test registry, and some clear its call log after setup
// so that only writes by the code under test are counted. The comparison and copy tests work on
// objects in memory alone.
constexpr char16_t kParent[] = u"Software\\Veltrix\\BTConfig\\TestEntries";

// A minimal numbered entry with one value, as the list classes of the store are.
class CNumberedEntryCfg : public CBTCfg {
 public:
  // A null name leaves the entry unnamed, so that Save has to number it. The root is assigned in
  // the body because it is a member of the base class.
  explicit CNumberedEntryCfg(HKEY hRoot = HKEY_CURRENT_USER, LPCWSTR szName = nullptr) : CBTCfg(szName, kParent) {
    m_hBaseKey = hRoot;
  }
  // Reads into a local first, so a missing value or one of another type or size leaves m_dwValue
  // as it was. It still answers success, since an absent value is no failed read.
  DWORD GetAll(HKEY hKey) override {
    DWORD type = REG_NONE, cb = sizeof(m_dwValue), value = 0;
    if (RegQueryValueExW(hKey, u"Value", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb) == ERROR_SUCCESS &&
        type == REG_DWORD && cb == 4)
      m_dwValue = value;
    return ERROR_SUCCESS;
  }
  // Hands the registry's own result back, so a refused write is not lost.
  DWORD PutAll(HKEY hKey) override {
    return static_cast<DWORD>(
        RegSetValueExW(hKey, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_dwValue), sizeof(m_dwValue)));
  }
  DWORD m_dwValue = 7;
};

std::u16string Child(const std::u16string& name) { return std::u16string(kParent) + u"\\" + name; }

// Counts the logged value writes in whatever hive they were made. Call ClearCalls after the setup,
// or its writes may be counted too.
size_t SetValueCalls(const zel::registry::ScopedTestRegistry& reg) {
  size_t n = 0;
  for (const auto& c : reg.Calls())
    if (c.call == zel::registry::RegCall::SetValue) ++n;
  return n;
}

struct NumberingCase {
  const char* label;
  std::vector<std::u16string> existing;
  std::u16string expectedName;  // empty: no number could be given
  DWORD expectedResult;
};

class SaveNumbering : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(SaveNumbering, NewEntryTakesHighestProbedNumberPlusOne) {
  zel::registry::ScopedTestRegistry reg;
  const NumberingCase& c = GetParam();
  for (const auto& name : c.existing) CreateKey(HKEY_CURRENT_USER, Child(name));
  // Drops the setup's calls from the log, so the zero expected in the failing case refers to Save
  // alone.
  reg.ClearCalls();

  CNumberedEntryCfg entry;
  entry.m_dwValue = 42;
  EXPECT_EQ(entry.Save(), c.expectedResult);
  EXPECT_EQ(std::u16string(entry.m_szKeyName), c.expectedName);
  // When no number can be given, nothing may be left behind: no value, not even in the parent key,
  // and no additional subkey.
  if (c.expectedName.empty()) {
    EXPECT_EQ(SetValueCalls(reg), 0u);
    EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kParent), 0u);
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kParent).size(), c.existing.size());
  } else {
    // A second object reads the entry back. Its field is set to 0 first, so 42 can only have come
    // from the registry.
    CNumberedEntryCfg back(HKEY_CURRENT_USER, c.expectedName.c_str());
    back.m_dwValue = 0;
    ASSERT_EQ(back.Read(), ERROR_SUCCESS);
    EXPECT_EQ(back.m_dwValue, 42u);
  }
}

// The highest number found decides: 1, 2 and 5 give 0006, and the gap at 3 stays. Numbers above 31
// are not probed, so 0040 alone still gives 0001. With 0031 and 0032 present the highest probed is
// 31, the candidate 0032 is taken, and Save fails instead of trying 0033 or overwriting the entry.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveNumbering,
    ::testing::Values(NumberingCase{"gaps_not_reused", {u"0001", u"0002", u"0005"}, u"0006", ERROR_SUCCESS},
                      NumberingCase{"none_in_range_gives_first", {u"0040"}, u"0001", ERROR_SUCCESS},
                      NumberingCase{"empty_parent", {}, u"0001", ERROR_SUCCESS},
                      NumberingCase{"after_last_probed", {u"0031"}, u"0032", ERROR_SUCCESS},
                      NumberingCase{"candidate_taken", {u"0031", u"0032"}, u"", ERROR_ALREADY_EXISTS}),
    [](const ::testing::TestParamInfo<NumberingCase>& info) { return std::string(info.param.label); });

TEST(SaveNumberingMachineClass, NumberIsChosenAndWrittenUnderTheEntrysOwnRoot) {
  zel::registry::ScopedTestRegistry reg;
  CreateKey(HKEY_LOCAL_MACHINE, Child(u"0001"));
  // Entries of another hive must not decide the number: 0002 exists only in HKCU.
  CreateKey(HKEY_CURRENT_USER, Child(u"0001"));
  CreateKey(HKEY_CURRENT_USER, Child(u"0002"));

  CNumberedEntryCfg entry(HKEY_LOCAL_MACHINE);
  ASSERT_EQ(entry.Save(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(entry.m_szKeyName), u"0002");
  EXPECT_TRUE(GetValue(HKEY_LOCAL_MACHINE, Child(u"0002"), u"Value").has_value());
  // The current user's hive keeps its two keys, and its 0002 gets no value although the new entry
  // has the same name. Numbering from that hive would have given 0003.
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER, kParent).size(), 2u);
  EXPECT_FALSE(GetValue(HKEY_CURRENT_USER, Child(u"0002"), u"Value").has_value());
}

TEST(SaveNumberingMachineClass, ReadOnlyMachineHiveRefusesWithAccessDeniedAndWritesNothing) {
  zel::registry::ScopedTestRegistry reg;
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  reg.ClearCalls();
  CNumberedEntryCfg entry(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(entry.Save(), ERROR_ACCESS_DENIED);
  // After the refusal the entry is still unnamed; it must not keep a number whose key was never
  // created.
  EXPECT_EQ(entry.m_szKeyName[0], 0);
  CNumberedEntryCfg named(HKEY_LOCAL_MACHINE, u"0001");
  EXPECT_EQ(named.Save(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(named.SaveAs(u"Copy"), ERROR_ACCESS_DENIED);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  // Covers all three refused attempts, since the log was last cleared before the first of them.
  EXPECT_EQ(SetValueCalls(reg), 0u);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kParent));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kParent));
}

TEST(CfgRead, MissingKeyAnswersNotFoundAndKeepsFields) {
  zel::registry::ScopedTestRegistry reg;
  CNumberedEntryCfg entry(HKEY_CURRENT_USER, u"0003");
  // 99 differs from the default 7, so a read that reset the field would show as well as one that
  // changed it.
  entry.m_dwValue = 99;
  EXPECT_EQ(entry.Read(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(entry.m_dwValue, 99u);
}

TEST(CfgSaveAs, WritesUnderTheGivenNameAndKeepsTheKeyName) {
  zel::registry::ScopedTestRegistry reg;
  CNumberedEntryCfg entry(HKEY_CURRENT_USER, u"0004");
  entry.m_dwValue = 5;
  ASSERT_EQ(entry.SaveAs(u"Copy"), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(entry.m_szKeyName), u"0004");
  EXPECT_TRUE(GetValue(HKEY_CURRENT_USER, Child(u"Copy"), u"Value").has_value());
  // Saving a copy does not create the entry's own key: 0004 was only a name in the object.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Child(u"0004")));
  EXPECT_EQ(entry.SaveAs(u""), ERROR_INVALID_NAME);
  EXPECT_EQ(entry.SaveAs(nullptr), ERROR_INVALID_NAME);
  // An empty name joined to the path would mean the parent key itself, so the refused calls must
  // not have put a value there.
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, kParent), 0u);
}

TEST(CfgKey, NameTooLongForItsFieldIsRefusedNotCut) {
  zel::registry::ScopedTestRegistry reg;
  // With CFG_KEY_CHARS characters there is no room for the terminator. SaveAs is refused too,
  // although "Copy" itself would fit, because the entry's own name is invalid.
  const std::u16string longName(CFG_KEY_CHARS, u'a');
  CNumberedEntryCfg entry(HKEY_CURRENT_USER, longName.c_str());
  EXPECT_EQ(entry.Save(), ERROR_INVALID_NAME);
  EXPECT_EQ(entry.Read(), ERROR_INVALID_NAME);
  EXPECT_EQ(entry.SaveAs(u"Copy"), ERROR_INVALID_NAME);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kParent));
}

TEST(CfgKey, FullPathJoinsPathAndName) {
  CNumberedEntryCfg named(HKEY_CURRENT_USER, u"0007");
  EXPECT_EQ(named.FullKeyPath(), Child(u"0007"));
  CNumberedEntryCfg unnamed;
  // Without a name the result is the bare parent path, with no trailing backslash.
  EXPECT_EQ(unnamed.FullKeyPath(), kParent);
}

// Both objects start with the same address and name and are therefore equal, so each test can
// change one thing and see which level notices it.
class LevelGroups : public ::testing::Test {
 protected:
  static constexpr BYTE kAddress[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  CBTServiceCacheCfg a{kAddress, u"0"};
  CBTServiceCacheCfg b{kAddress, u"0"};
};

TEST_F(LevelGroups, DerivedFieldIsComparedOnlyAtTheDerivedLevel) {
  a.m_dwUUID = 0x1101;
  b.m_dwUUID = 0x1105;
  // The static type chooses the operator. Through these references only the key is compared, and
  // the differing UUIDs go unseen.
  const CBTCfg& baseA = a;
  const CBTCfg& baseB = b;
  EXPECT_TRUE(baseA == baseB);
  EXPECT_FALSE(baseA != baseB);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  b.m_dwUUID = a.m_dwUUID;
  EXPECT_TRUE(a == b);
}

TEST_F(LevelGroups, KeyDifferenceIsSeenAtEveryLevel) {
  b.SetKeyName(u"1");
  EXPECT_FALSE(static_cast<const CBTCfg&>(a) == static_cast<const CBTCfg&>(b));
  EXPECT_FALSE(a == b);
  // The name is put back first, so that the root is the only remaining difference in the key.
  b.SetKeyName(u"0");
  b.SetBaseKey(HKEY_CURRENT_USER);
  EXPECT_TRUE(static_cast<const CBTCfg&>(a) != static_cast<const CBTCfg&>(b));
}

TEST_F(LevelGroups, BaseLevelCopyTakesOnlyTheKey) {
  a.m_dwUUID = 0x1101;
  a.m_dwSecurity = 3;
  CBTServiceCacheCfg target{kAddress, u"5"};
  target.SetBaseKey(HKEY_CURRENT_USER);
  // The cast selects the base assignment: the name goes from 5 to 0 and the root back to
  // HKEY_LOCAL_MACHINE, while UUID and security stay 0. The plain assignment further down copies
  // those as well.
  static_cast<CBTCfg&>(target) = a;
  EXPECT_EQ(std::u16string(target.m_szKeyName), u"0");
  EXPECT_EQ(target.m_hBaseKey, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(target.m_dwUUID, 0u);
  EXPECT_EQ(target.m_dwSecurity, 0u);

  target = a;
  EXPECT_EQ(target.m_dwUUID, 0x1101u);
  EXPECT_EQ(target.m_dwSecurity, 3u);
  EXPECT_TRUE(target == a);
}

}  // namespace
