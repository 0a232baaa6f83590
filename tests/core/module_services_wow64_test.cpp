// Under WOW64 the resource library and the send-to libraries come from the installation's
// "SysWow64\" folder, the other package libraries from the installation folder itself.
// Its own executable: the WOW64 answer is asked once per process and cached.
#include <gtest/gtest.h>

#include "core/dll_utils.h"
#include "core/res_string.h"
#include "core/rez_utils.h"
#include "core_services_fixture.h"
#include "package/resource_library/resource_library.h"

namespace core_test {
namespace {

class ModuleServicesWow64 : public CoreServicesFixture {
 protected:
  void SetUp() override {
    CoreServicesFixture::SetUp();
    zel::system::SetWow64(true);
    zel::package::RegisterResourceLibrary();
    for (const char16_t* name : {u"zelsendto.dll", u"zelsendto_office.dll", u"zeldevice.dll"})
      zel::module::RegisterModule(name, {});
    ASSERT_TRUE(zel::core::ResetResourceGuardForTest());
    SetInstallDir(u"C:\\Prog\\");
    zel::module::ClearLoadRequests();
  }
  void TearDown() override {
    zel::system::SetWow64(false);
    CoreServicesFixture::TearDown();
  }
};

TEST_F(ModuleServicesWow64, EachLibraryFromItsFolder) {
  { CBtRezUtils guard; }
  WString text;
  EXPECT_TRUE(LoadResString(text, 4000, u""));
  for (const char16_t* name : {u"zelsendto.dll", u"zelsendto_office.dll", u"zeldevice.dll"}) {
    CDllUtils dll(name, FALSE, TRUE);
    EXPECT_TRUE(dll.Loaded());
  }
  const std::vector<std::u16string> expected{u"C:\\Prog\\SysWow64\\zelres.dll", u"C:\\Prog\\SysWow64\\zelres.dll",
                                             u"C:\\Prog\\SysWow64\\zelsendto.dll",
                                             u"C:\\Prog\\SysWow64\\zelsendto_office.dll", u"C:\\Prog\\zeldevice.dll"};
  EXPECT_EQ(LoadedPaths(), expected);
}

}  // namespace
}  // namespace core_test
