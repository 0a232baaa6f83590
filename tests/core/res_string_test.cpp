// LoadResString: the apps instance first, then the resource library as a data file from the
// installation's conditional folder, else the caller's default text, reported as not found.
#include "core/res_string.h"

#include <gtest/gtest.h>

#include "core/resource_module.h"
#include "core_services_fixture.h"
#include "package/resource_library/resource_library.h"

namespace core_test {
namespace {

// Checks the order in which LoadResString looks for a text: the apps instance, the resource
// library, then the caller's fallback. Each test sets up modules that hold or lack an id, and the
// text that comes back shows which source answered. The apps instance handle is process-wide, so
// TearDown clears it before the module table is reset; otherwise a later test could ask a module
// that is gone.
class ResStringTest : public CoreServicesFixture {
 protected:
  void TearDown() override {
    SetAppsInstanceHandle(nullptr);
    CoreServicesFixture::TearDown();
  }
};

TEST_F(ResStringTest, FromTheAppsInstanceThenTheLibraryThenTheDefault) {
  // Id 4000 is "Shut" here and "Close" in the library, so the first case shows which of the two is
  // asked first.
  zel::module::SetMainModule(u"C:\\Program Files\\Veltrix\\zelcfg.exe", {.strings = {{4000, u"Shut"}}});
  zel::package::RegisterResourceLibrary();
  struct Case {
    UINT id;
    const char16_t* fallback;
    bool found;
    const char16_t* text;
  } cases[] = {{4000, u"x", true, u"Shut"},          // the apps instance (here the main module) has it
               {15967, u"x", true, u"Cancel"},       // only the library has it
               {60000, u"Default", false, u"Default"},
               {60000, nullptr, false, u""}};
  for (const auto& c : cases) {
    // The old text must be replaced in every case; with a null fallback it becomes empty.
    WString text = u"old";
    EXPECT_EQ(LoadResString(text, c.id, c.fallback), c.found) << c.id;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(LoadResourceString(c.id, c.fallback), c.text);
  }
}

TEST_F(ResStringTest, TheLibraryIsOpenedAsADataFileAndFreedAgain) {
  zel::package::RegisterResourceLibrary();
  SetInstallDir(u"C:\\Prog\\");
  WString text;
  EXPECT_TRUE(LoadResString(text, 11049, u"x"));
  const auto requests = PackageLoadRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, u"C:\\Prog\\zelres.dll");
  EXPECT_EQ(requests[0].flags, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_EQ(GetModuleHandleW(ZEL_RESOURCE_LIBRARY_NAME), nullptr);
}

TEST_F(ResStringTest, EmptyOrMissingLibraryGivesTheFallback) {
  // Two ways to miss: first the library loads but has no such string, then it cannot be loaded at
  // all. Both return false and give the fallback.
  zel::package::RegisterResourceLibrary(zel::package::ResourceLibraryContents::Empty);
  WString text;
  EXPECT_FALSE(LoadResString(text, 16263, u"Find Device"));
  EXPECT_EQ(text, u"Find Device");
  zel::package::UnregisterResourceLibrary();
  EXPECT_FALSE(LoadResString(text, 4000, u"Close"));
  EXPECT_EQ(text, u"Close");
}

TEST_F(ResStringTest, AnAppsInstanceSetByTheBridgeIsAskedFirst) {
  zel::module::RegisterModule(u"zelapps_host.dll", {}, {.strings = {{13250, u"Finished"}}});
  zel::package::RegisterResourceLibrary();
  const HMODULE host = LoadLibraryW(u"zelapps_host.dll");
  SetAppsInstanceHandle(host);
  EXPECT_EQ(LoadResourceString(13250, u"x"), u"Finished");
  // The host module has only 13250, so this id falls through to the library.
  EXPECT_EQ(LoadResourceString(4000, u"x"), u"Close");
  FreeLibrary(host);
}

TEST_F(ResStringTest, LongTextsAreCutTo259Characters) {
  // A string of 300 characters must come back as its first 259.
  zel::module::RegisterModule(ZEL_RESOURCE_LIBRARY_NAME, {}, {.strings = {{1, std::u16string(300, u'L')}}});
  EXPECT_EQ(LoadResourceString(1, u""), std::u16string(RES_STRING_MAX_CHARS, u'L'));
}

}  // namespace
}  // namespace core_test
