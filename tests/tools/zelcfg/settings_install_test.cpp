// "zelcfg settings install": the installation record as a two-column table, and the one-line
// errors for a missing record and for extra arguments.
#include <gtest/gtest.h>

#include "config/install_settings.h"
#include "config/settings_values.h"
#include "tests/tools/zelcfg/zelcfg_world_fixture.h"
#include "tools/zelcfg/command_table.h"

namespace zelcfg {
namespace {

using zelcfg_test::Outcome;
using SettingsInstall = zelcfg_test::ZelcfgWorldTest;

// Saves an installation record into the fixture's private registry, then has the settings install
// command print it, so writer and reader are checked against each other. The other tests leave the
// record out, to pin the error for a missing one and the error for surplus arguments. Since the
// fixture is built anew for each test, a record saved here is not seen by them.
TEST_F(SettingsInstall, PrintsEveryValueOfTheRecordInTheInstallersOrder) {
  // Only six fields are set below. The other rows show what an untouched field gives, such as
  // StartPort 3, LangID 1033 or "(empty)" for a text.
  CBTInstallCfg cfg;
  zel::config::CopyWideField(cfg.m_szInstallDir, u"C:\\Program Files\\Veltrix\\");
  zel::config::CopyWideField(cfg.m_szVersion, u"6.3.0.5800");
  zel::config::CopyWideField(cfg.m_szERIM, u"ERIM1");
  cfg.m_dwProfilePack = 2;
  // Printed as eight hex digits, 0x0000001f, unlike ProfilePack, which prints in decimal.
  cfg.m_dwDriverInstallMask = 0x1F;
  // FILETIME holds its low half first, so the order of the two numbers matters.
  cfg.m_ftLastNonUpgradeInstallTime = {0x91ECC000u, 0x01D9E767u};  // 2023-09-15 00:00:00 UTC
  // Stops the test here if saving fails, since the output checks below would then only report
  // follow-on errors.
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);

  const Outcome r = Run({"settings", "install"});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "VALUE                      DATA\n"
            "INSTALLDIR                 C:\\Program Files\\Veltrix\\\n"
            "ZELVERS                    (empty)\n"
            "StartPort                  3\n"
            "BT_EXCHG_FLDR              (empty)\n"
            "BT_NET_CONN_NAME           (empty)\n"
            "CustomLogoBitmap           (empty)\n"
            "ShowUnplugDeviceDlg        1\n"
            "DisplayName                (empty)\n"
            "ServicePack                0\n"
            "LastNonUpgradeInstallTime  2023-09-15 00:00:00 UTC\n"
            "LangID                     1033\n"
            "ERIM                       ERIM1\n"
            "DeviceID                   (empty)\n"
            "SmartDongle                0\n"
            "REZA_MPT                   0\n"
            "VERSION                    6.3.0.5800\n"
            "DriverInstallMask          0x0000001f\n"
            "ProfilePack                2\n"
            "InstallState               0\n"
            "Code                       0\n"
            "EasyPairIcon               0\n"
            "DisablePreFirstRun         0\n"
            "EnableWin7Help             0\n"
            "UninstallQTXBTUMS          0\n"
            "DisableZELDI               1\n"
            "(library folder)           C:\\Program Files\\Veltrix\\\n");
}

TEST_F(SettingsInstall, MissingRecordIsOneClearErrorLine) {
  const Outcome r = Run({"settings", "install"});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zelcfg: no installation record (HKEY_LOCAL_MACHINE\\Software\\Veltrix\\Install)\n");
}

TEST_F(SettingsInstall, ExtraArgumentsAreAUsageError) {
  // No record exists here either, yet the usage line is expected: the arguments are checked before
  // a missing record is reported.
  const Outcome r = Run({"settings", "install", "now"});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, "zelcfg: usage: zelcfg settings install\n");
}

}  // namespace
}  // namespace zelcfg
