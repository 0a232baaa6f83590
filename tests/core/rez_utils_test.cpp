// CBtRezUtils: nested guards load and free the resource library once, make it the resource
// module, retry the installation settings while they are missing, and share across threads.
#include "core/rez_utils.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/resource_module.h"
#include "core_services_fixture.h"
#include "package/resource_library/resource_library.h"
#include "platform/module/resource.h"

namespace core_test {
namespace {

// Checks that CBtRezUtils guards share one loaded resource library: the first guard loads it and
// makes it the resource module, later ones reuse it, and the last one frees it. The count and the
// resolved path outlive a single guard, so SetUp resets them, clears the resource module and
// registers the library before a test makes its first guard. The tests then compare the load
// requests with the paths expected.
class RezUtilsTest : public CoreServicesFixture {
 protected:
  void SetUp() override {
    CoreServicesFixture::SetUp();
    ASSERT_TRUE(zel::core::ResetResourceGuardForTest());
    AfxSetResourceHandle(nullptr);
    zel::package::RegisterResourceLibrary();
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    CoreServicesFixture::TearDown();
  }
};

TEST_F(RezUtilsTest, NestedGuardsLoadOnceAndTheLastFrees) {
  {
    CBtRezUtils outer;
    ASSERT_TRUE(outer.Loaded());
    const HMODULE library = outer.GetHandle();
    EXPECT_EQ(AfxGetResourceHandle(), library);
    {
      CBtRezUtils middle;
      {
        CBtRezUtils inner;
        EXPECT_EQ(inner.GetHandle(), library);
      }
      // Two of the three guards remain, so the end of the inner one must not free the library.
      EXPECT_TRUE(middle.Loaded()) << "inner guard gone, library still held";
      EXPECT_EQ(GetModuleHandleW(ZEL_RESOURCE_LIBRARY_NAME), library);
    }
    EXPECT_EQ(GetModuleHandleW(ZEL_RESOURCE_LIBRARY_NAME), library);
  }
  EXPECT_EQ(LoadedPaths(), std::vector<std::u16string>{u"zelres.dll"}) << "loaded once";
  EXPECT_EQ(GetModuleHandleW(ZEL_RESOURCE_LIBRARY_NAME), nullptr) << "freed once, by the last guard";
  EXPECT_EQ(AfxGetResourceHandle(), nullptr) << "a freed library is no resource module";
}

TEST_F(RezUtilsTest, ResourcesOfTheLibraryAreFoundThroughTheResourceModule) {
  CBtRezUtils guard;
  WCHAR text[64];
  ASSERT_GT(LoadStringW(AfxGetResourceHandle(), 4000, text, 64), 0);
  EXPECT_EQ(std::u16string(text), u"Close");
}

TEST_F(RezUtilsTest, MissingInstallFolderUsesTheBareNameAndAsksAgainNextTime) {
  {
    CBtRezUtils first;
    EXPECT_TRUE(first.Loaded());
    // The first guard had no settings and used the bare name. With the folder set, the path can be
    // resolved, but it takes effect only at the next real load, which is the third guard's.
    SetInstallDir(u"C:\\Prog\\");
    CBtRezUtils second;  // resolves the path now, but the library is already loaded
  }
  CBtRezUtils third;
  // The third guard is still alive, so the fourth shares its library and adds no request.
  SetInstallDir(u"D:\\Other\\");
  { CBtRezUtils fourth; }
  EXPECT_EQ(LoadedPaths(), (std::vector<std::u16string>{u"zelres.dll", u"C:\\Prog\\zelres.dll"}))
      << "a resolved path is kept";
}

TEST_F(RezUtilsTest, MissingLibraryLeavesTheResourceModuleAlone) {
  zel::package::UnregisterResourceLibrary();
  // A marker value that is only compared, never used as a module.
  const HMODULE before = reinterpret_cast<HMODULE>(0x1234);
  AfxSetResourceHandle(before);
  {
    CBtRezUtils guard;
    EXPECT_FALSE(guard.Loaded());
    EXPECT_EQ(guard.GetHandle(), nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), before);
  }
  zel::package::RegisterResourceLibrary();
  CBtRezUtils later;
  EXPECT_TRUE(later.Loaded()) << "a later guard tries again";
  // The failed attempt is in the list too, so there are two requests.
  EXPECT_EQ(LoadedPaths(), (std::vector<std::u16string>{u"zelres.dll", u"zelres.dll"}));
}

TEST_F(RezUtilsTest, GuardsOnManyThreadsShareOneLoad) {
  // This guard keeps the count above zero while the threads run. Without it the count could drop
  // to zero between two guards, and the 8 x 50 = 400 guards could cause more than one load.
  CBtRezUtils held;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) {
        CBtRezUtils guard;
        EXPECT_TRUE(guard.Loaded());
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(LoadedPaths().size(), 1u);
  EXPECT_TRUE(held.Loaded());
}

}  // namespace
}  // namespace core_test
