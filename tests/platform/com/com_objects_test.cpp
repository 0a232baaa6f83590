// Object creation by class id, the per-thread initialisation, and the help pane's topic log.
#include "platform/com/com_objects.h"

#include <gtest/gtest.h>

#include "platform/base/win_error.h"
#include "platform/com/help_pane.h"

namespace {

// Checks creation of COM objects by class id, using the help pane as the example class. The class
// registry and the topic log outlive a single test, so the fixture clears the log on both sides
// and registers the class again afterwards, since one test removes it. The tests also balance
// CoInitialize with CoUninitialize, because creation before initialisation is expected to fail.
class ComObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { zel::com::ClearHelpPaneTopics(); }
  void TearDown() override {
    zel::com::RegisterComClass(CLSID_HxHelpPane, zel::com::kHelpPaneContexts, zel::com::CreateHelpPane);
    zel::com::ClearHelpPaneTopics();
  }
};

TEST_F(ComObjectsTest, TheHelpPaneRecordsTheTopicsItShows) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // S_FALSE still counts as an initialisation, hence the two CoUninitialize calls at the end.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  IHxHelpPane* pane = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_HxHelpPane, nullptr, CLSCTX_ALL, IID_IHxHelpPane, reinterpret_cast<void**>(&pane)),
            S_OK);
  BSTR topic = SysAllocString(u"mshelp://OEM/?id=Topic_1");
  EXPECT_EQ(pane->DisplayTask(topic), S_OK);
  EXPECT_EQ(pane->DisplayTask(nullptr), E_INVALIDARG);
  SysFreeString(topic);
  EXPECT_EQ(pane->Release(), 0u);
  EXPECT_EQ(zel::com::HelpPaneTopics(), (std::vector<std::u16string>{u"mshelp://OEM/?id=Topic_1"}));
  CoUninitialize();
  CoUninitialize();
}

TEST_F(ComObjectsTest, CreationFailsWithTheSystemsCodes) {
  // Starts as a non-null value to prove that a failed creation clears it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_HxHelpPane, nullptr, CLSCTX_ALL, IID_IHxHelpPane, &object), CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  const IID other = {0x12345678, 0, 0, {}};
  EXPECT_EQ(CoCreateInstance(CLSID_HxHelpPane, nullptr, CLSCTX_ALL, other, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // The class is registered, but not for this context, and that is reported as if it were missing.
  EXPECT_EQ(CoCreateInstance(CLSID_HxHelpPane, nullptr, CLSCTX_REMOTE_SERVER, IID_IHxHelpPane, &object),
            REGDB_E_CLASSNOTREG);
  ASSERT_TRUE(zel::com::UnregisterComClass(CLSID_HxHelpPane));
  EXPECT_EQ(CoCreateInstance(CLSID_HxHelpPane, nullptr, CLSCTX_ALL, IID_IHxHelpPane, &object), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(zel::com::UnregisterComClass(CLSID_HxHelpPane));
  CoUninitialize();
}

}  // namespace
