// Custom applications: a new entry is numbered from the count of existing ones without ever
// taking the name of an existing entry.
#include "config/custom_app_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Checks how a custom application entry gets its number and that saving it leaves its neighbours
// alone. The constructor with menu, name and path chooses the key name at once, from what the
// registry holds at that moment, so existing entries must be seeded before it runs. Save then
// writes under that name, and a second object built from the name alone reads the values back.
constexpr char16_t kCustomApps[] = u"Software\\Veltrix\\Install\\CustomApps";

struct NamingCase {
  const char* label;
  std::vector<std::u16string> existing;
  std::u16string expectedName;
};

class CustomAppNaming : public ::testing::TestWithParam<NamingCase> {};

// Each existing entry holds the text "old " and its own name. Reading them all again after the
// save shows that none was overwritten, which the new entry's values alone could not prove.
TEST_P(CustomAppNaming, NewEntryTakesTheCountOrTheNextFreeNumber) {
  zel::registry::ScopedTestRegistry reg;
  const NamingCase& c = GetParam();
  for (const auto& name : c.existing) {
    SetValue(HKEY_LOCAL_MACHINE, std::u16string(kCustomApps) + u"\\" + name, u"AppName", REG_SZ,
             WideBytes(u"old " + name, true));
  }
  CBTCustomAppsCfg app(u"&Viewer", u"Viewer", u"C:\\Tools\\viewer.exe");
  EXPECT_EQ(app.m_hBaseKey, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(std::u16string(app.m_szKeyName), c.expectedName);
  ASSERT_EQ(app.Save(), ERROR_SUCCESS);

  CBTCustomAppsCfg back(c.expectedName.c_str());
  ASSERT_EQ(back.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(back.m_szAppMenu), u"&Viewer");
  EXPECT_EQ(std::u16string(back.m_szAppName), u"Viewer");
  EXPECT_EQ(std::u16string(back.m_szAppPath), u"C:\\Tools\\viewer.exe");
  for (const auto& name : c.existing) {
    CBTCustomAppsCfg kept(name.c_str());
    ASSERT_EQ(kept.Read(), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(kept.m_szAppName), u"old " + name);
  }
}

// The count is the first candidate, and it moves up while that name is taken. With 0 and 2 present
// the count 2 is taken, so 3 is used; with 1, 2 and 3 the count 3 is taken, so 4 is used. With 5
// and 6 the count 2 is free and is used although it is lower than both.
INSTANTIATE_TEST_SUITE_P(Table, CustomAppNaming,
                         ::testing::Values(NamingCase{"none", {}, u"0"}, NamingCase{"three", {u"0", u"1", u"2"}, u"3"},
                                           // A gap: the count names an existing entry, which must not be overwritten.
                                           NamingCase{"gap_at_one", {u"0", u"2"}, u"3"},
                                           NamingCase{"count_taken_twice", {u"1", u"2", u"3"}, u"4"},
                                           NamingCase{"count_free", {u"5", u"6"}, u"2"}),
                         [](const ::testing::TestParamInfo<NamingCase>& info) {
                           return std::string(info.param.label);
                         });

// The error comes from Save, not from the constructor, which has no way to return one. Not even
// the parent key exists afterwards, so the refusal comes before the first write.
TEST(CustomAppsCfg, TextTooLongForItsFieldIsRefusedNotStoredCut) {
  zel::registry::ScopedTestRegistry reg;
  const std::u16string longPath(260, u'p');
  CBTCustomAppsCfg app(u"Menu", u"Name", longPath.c_str());
  EXPECT_EQ(app.Save(), ERROR_INVALID_NAME);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kCustomApps));
}

}  // namespace
