// The scanner-driver question: refused on old systems, asked of the installer library of the
// installation folder with the device address, the library's last error kept.
#include <gtest/gtest.h>

#include "api/apps_services_wia.h"
#include "platform/base/last_error.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "tests/api/apps_services_fixture.h"

namespace apps_services_test {
namespace {

// The fake is called through a plain function pointer and cannot reach the fixture, so it leaves
// its arguments in globals. They outlive a test and must be reset where a stale value would
// mislead.
std::vector<BYTE> g_askedAddress;
DWORD g_askedFlags = 0;

DWORD FakeIsInstalled(const BYTE* pbAddress, DWORD dwFlags) {
  g_askedAddress.assign(pbAddress, pbAddress + ORV_BD_ADDR_LEN);
  g_askedFlags = dwFlags;
  // A recognisable error, so the test can tell whether unloading the library afterwards overwrote
  // it.
  SetLastError(1234);
  return 1;
}

TEST_F(AppsServicesTest, ScannerDriverAnswerComesFromTheInstallerLibrary) {
  zel::module::RegisterModule(u"yaxo_ins.dll", {{APPS_WIA_INSTALLED_EXPORT, zel::module::AsFarProc(&FakeIsInstalled)}});
  // Forgets earlier load requests, so the path checked below comes from this question.
  zel::module::ClearLoadRequests();
  EXPECT_EQ(ZELAPPS_IsWiaInstalled(m_bda), 1u);
  EXPECT_EQ(GetLastError(), 1234u) << "unloading keeps the library's last error";
  EXPECT_EQ(g_askedAddress, std::vector<BYTE>(m_bda, m_bda + ORV_BD_ADDR_LEN));
  EXPECT_EQ(g_askedFlags, 1u);
  ASSERT_FALSE(PackageLoadRequests().empty());
  EXPECT_EQ(PackageLoadRequests().back().path, u"C:\\Prog\\yaxo_ins.dll");

  // The two ways to fail are tried in turn: the library is there without its export, then the
  // library itself is gone. Both answer 0.
  ASSERT_TRUE(zel::module::SetExportMissing(u"yaxo_ins.dll", APPS_WIA_INSTALLED_EXPORT, true));
  EXPECT_EQ(ZELAPPS_IsWiaInstalled(m_bda), 0u);
  ASSERT_TRUE(zel::module::UnregisterModule(u"yaxo_ins.dll"));
  EXPECT_EQ(ZELAPPS_IsWiaInstalled(m_bda), 0u);
}

TEST_F(AppsServicesTest, ScannerDriverQuestionOnOlderSystems) {
  // The library is registered here too, so an answer of 0 comes from the platform check and not
  // from a missing library.
  zel::module::RegisterModule(u"yaxo_ins.dll", {{APPS_WIA_INSTALLED_EXPORT, zel::module::AsFarProc(&FakeIsInstalled)}});
  zel::system::SetOsVersion({.platformId = VER_PLATFORM_WIN32_WINDOWS, .major = 4, .minor = 10});
  SetLastError(0);
  EXPECT_EQ(ZELAPPS_IsWiaInstalled(m_bda), 0u);
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
  // Windows NT 4 runs the modem-setup library's command, which is not installed here.
  zel::system::SetOsVersion({.platformId = VER_PLATFORM_WIN32_NT, .major = 4, .minor = 0});
  // The fake would set this to 1, so a remaining 0 proves that it was not called.
  g_askedFlags = 0;
  EXPECT_EQ(ZELAPPS_IsWiaInstalled(m_bda), 0u);
  EXPECT_EQ(g_askedFlags, 0u) << "the installer library is not asked";
}

}  // namespace
}  // namespace apps_services_test
