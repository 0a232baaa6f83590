// CBTConnectionStatus: which status library a service or application entry (or the general
// default) names, the results for a missing library, export or general key, and the launch
// block the export gets (a caller's overlong text cut inside it).
#include "desktop/connection_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "package/status/status_library.h"
#include "platform/module/module_registry.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "platform/ui/presenter.h"
#include "platform/ui/scripted_presenter.h"
#include "platform/window/window.h"
#include "sim/world.h"

namespace {

constexpr GUID kGuid = {0x00001101, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr char kHeader[] = "Windows Registry Editor Version 5.00\n";
constexpr char kEntry[] =
    "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Services\\0001]\n"
    "\"GUID\"=\"{00001101-0000-1000-8000-00805F9B34FB}\"\n\"Name\"=\"Serial Port\"\n";
constexpr char kGeneral[] =
    "[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\General]\n\"DefaultStatusDll\"=\"zelstatus.dll\"\n";

class ConnectionStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::module::ResetModuleTable();
    zel::package::RegisterStatusLibrary();
    zel::package::ClearStatusLibraryCalls();
  }
  void TearDown() override { zel::module::ResetModuleTable(); }
  void Seed(const std::string& text) { ASSERT_EQ(m_registry.Import(kHeader + text), ERROR_SUCCESS) << text; }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter m_scoped{m_presenter};
};

TEST_F(ConnectionStatusTest, TheEntryOrTheGeneralDefaultNamesTheLibrary) {
  struct Case {
    const char* what;
    std::string registry;
    BOOL fServices;
    const char16_t* name;
    DWORD result;
    const char16_t* library;
  } cases[] = {
      {"the matching service's own", std::string(kEntry) + "\"StatusDll\"=\"svcstatus.dll\"\n" + kGeneral, TRUE,
       u"Serial Port", 0, u"svcstatus.dll"},
      {"another name: the default", std::string(kEntry) + "\"StatusDll\"=\"svcstatus.dll\"\n" + kGeneral, TRUE,
       u"Dial-up", 0, u"zelstatus.dll"},
      {"an empty StatusDll: the default", std::string(kEntry) + "\"StatusDll\"=\"\"\n" + kGeneral, TRUE,
       u"Serial Port", 0, u"zelstatus.dll"},
      {"services are not applications", std::string(kEntry) + "\"StatusDll\"=\"svcstatus.dll\"\n" + kGeneral, FALSE,
       u"Serial Port", 0, u"zelstatus.dll"},
      {"an application entry",
       std::string("[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\Applications\\0003]\n"
                   "\"GUID\"=\"{00001101-0000-1000-8000-00805F9B34FB}\"\n\"Name\"=\"COM5\"\n"
                   "\"StatusDll\"=\"appstatus.dll\"\n") + kGeneral,
       FALSE, u"COM5", 0, u"appstatus.dll"},
      {"no general settings", kEntry, TRUE, u"Serial Port", BT_CSS_NO_GENERAL_SETTINGS, u""},
  };
  for (const Case& c : cases) {
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Veltrix");
    Seed(c.registry);
    CBTConnectionStatus status(kGuid, c.name, c.fServices);
    EXPECT_EQ(status.ResolveStatusDll(), c.result) << c.what;
    EXPECT_EQ(std::u16string(status.m_szStatusDll), c.library) << c.what;
  }
}

TEST_F(ConnectionStatusTest, ShowHandsTheBlockToTheExportAndAnswersItsResult) {
  Seed(std::string(kEntry) + kGeneral);
  m_presenter->AnswerButton(IDOK);
  const BD_ADDR address = {0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01};
  const std::string longText(300, 't');  // longer than the block's room
  CBTConnectionStatus status(kGuid, u"Serial Port");
  EXPECT_EQ(status.Show(address, kGuid, longText.c_str(), 7, 0x1122334455667788ull, 9), 0u);
  const auto calls = zel::package::StatusLibraryCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::memcmp(calls[0].address, address, 6), 0);
  EXPECT_TRUE(calls[0].guid == kGuid);
  EXPECT_EQ(calls[0].text, std::string(259, 't'));
  EXPECT_EQ(calls[0].value, 7u);
  EXPECT_EQ(calls[0].value1, 0x1122334455667788ull);
  EXPECT_EQ(calls[0].value2, 9u);
  EXPECT_EQ(calls[0].button, IDOK);
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].model.caption, ZEL_STATUS_CAPTION);
}

TEST_F(ConnectionStatusTest, AMissingLibraryOrExportOrGeneralKeyIsItsCode) {
  const BD_ADDR address = {};
  CBTConnectionStatus status(kGuid, u"Serial Port");
  EXPECT_EQ(status.Show(address, kGuid, "", 0, 0, 0), BT_CSS_NO_GENERAL_SETTINGS);
  Seed("[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\General]\n\"DefaultStatusDll\"=\"missing.dll\"\n");
  EXPECT_EQ(status.Show(address, kGuid, "", 0, 0, 0), BT_CSS_NO_LIBRARY);
  zel::module::RegisterModule(u"missing.dll", {});
  EXPECT_EQ(status.Show(address, kGuid, "", 0, 0, 0), BT_CSS_NO_LIBRARY) << "loaded, but without the export";
  Seed("[HKEY_CURRENT_USER\\Software\\Veltrix\\BTConfig\\General]\n\"DefaultStatusDll\"=\"\"\n");
  EXPECT_EQ(status.Show(address, kGuid, "", 0, 0, 0), BT_CSS_NO_LIBRARY) << "no library named";
  EXPECT_TRUE(zel::package::StatusLibraryCalls().empty());
}

}  // namespace
