// CBtUtils platform questions under simulated systems: the platform type table, the version
// checks and their debugger lines, the Windows 7 help switch and the low-power rule.
#include <gtest/gtest.h>

#include "core/bt_utils.h"
#include "core_services_fixture.h"
#include "platform/debug/debug_output.h"

namespace core_test {
namespace {

using zel::system::OsVersion;

constexpr char16_t kCurrentVersionKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

class PlatformTest : public CoreServicesFixture {};

// The defaults describe a workstation without a service pack, so a case names these only where
// they matter.
OsVersion Nt(DWORD major, DWORD minor, WORD sp = 0, BYTE product = VER_NT_WORKSTATION) {
  return {.platformId = VER_PLATFORM_WIN32_NT, .major = major, .minor = minor, .servicePackMajor = sp,
          .productType = product};
}
// Windows 95, 98 and Me share major version 4 and are told apart by the minor one: 0 and 3 are 95,
// 10 is 98 and 90 is Me.
OsVersion NineX(DWORD minor) { return {.platformId = VER_PLATFORM_WIN32_WINDOWS, .major = 4, .minor = minor}; }

TEST_F(PlatformTest, PlatformTypeOfEverySystem) {
  // Several versions share a type: 5.2 counts as XP, and 10.0 gets the same type as 6.2. The
  // registry text has a table of its own, in which "6.3" and "7.0" both give PLATFORM_WIN7. "60"
  // has no dot and is not known, so 4.0 remains NT 4.
  struct Case {
    OsVersion version;
    const char16_t* registryVersion;  // "CurrentVersion", or null for none
    PLATFORM_TYPE type;
  } cases[] = {
      {NineX(0), nullptr, PLATFORM_WIN95},   {NineX(3), nullptr, PLATFORM_WIN95},
      {NineX(10), nullptr, PLATFORM_WIN98},  {NineX(90), nullptr, PLATFORM_WINME},
      {Nt(4, 0), nullptr, PLATFORM_WINNT4},  {Nt(5, 0), nullptr, PLATFORM_WIN2000},
      {Nt(5, 1), nullptr, PLATFORM_WINXP},   {Nt(5, 2), nullptr, PLATFORM_WINXP},
      {Nt(6, 0), nullptr, PLATFORM_VISTA},   {Nt(6, 1), nullptr, PLATFORM_WIN7},
      {Nt(6, 2), nullptr, PLATFORM_WIN8},    {Nt(10, 0), nullptr, PLATFORM_WIN8},
      {Nt(3, 51), nullptr, PLATFORM_UNKNOWN},
      // A system that reports an older version (compatibility shims) is corrected by the
      // version text the registry keeps; step 1's answer stays for texts it does not know.
      {Nt(5, 1), u"6.0", PLATFORM_VISTA},    {Nt(5, 1), u"6.3", PLATFORM_WIN7},
      {Nt(5, 1), u"7.0", PLATFORM_WIN7},     {Nt(5, 1), u"5.1", PLATFORM_WINXP},
      {Nt(4, 0), u"60", PLATFORM_WINNT4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version.platformId << ":" << c.version.major << "." << c.version.minor);
    // The value is written in each case, empty where the case has none, because the text of an
    // earlier case would otherwise correct this one. An empty text leaves the answer of the first
    // step as it is.
    config_test::SetValue(HKEY_LOCAL_MACHINE, kCurrentVersionKey, u"CurrentVersion", REG_SZ,
                          config_test::WideBytes(c.registryVersion ? c.registryVersion : u"", true));
    zel::system::SetOsVersion(c.version);
    // The answer is worked out anew on each call: the stored type of the case before does not stop
    // a changed version from being seen.
    EXPECT_EQ(CBtUtils::GetPlatformType(), c.type);
    // The call also leaves its result in the shared static member, which is atomic and is
    // therefore read with load().
    EXPECT_EQ(CBtUtils::m_platformType.load(), c.type);
  }
}

TEST_F(PlatformTest, VersionChecksCompareWithTheServicePack) {
  // The first four columns are "at least" checks, for 6.1, 6.2, 6.3 and 10.0, so 10.0 passes them
  // all. The service pack matters only for Vista: 6.0 with pack 1 is still TRUE in the fifth
  // column, with pack 2 it is FALSE. The last column needs 6.0 or 6.1 and a product type other
  // than workstation, so a domain controller counts too. 5.1 fails the fifth column as well,
  // although it is older than Vista.
  struct Case {
    OsVersion version;
    BOOL win7, win8, win81, win10, vistaSp1OrLower, vistaServer;
  } cases[] = {
      {Nt(6, 0, 0), FALSE, FALSE, FALSE, FALSE, TRUE, FALSE},
      {Nt(6, 0, 1), FALSE, FALSE, FALSE, FALSE, TRUE, FALSE},
      {Nt(6, 0, 2), FALSE, FALSE, FALSE, FALSE, FALSE, FALSE},
      {Nt(6, 0, 2, VER_NT_SERVER), FALSE, FALSE, FALSE, FALSE, FALSE, TRUE},
      {Nt(6, 1, 1), TRUE, FALSE, FALSE, FALSE, FALSE, FALSE},
      {Nt(6, 1, 0, VER_NT_DOMAIN_CONTROLLER), TRUE, FALSE, FALSE, FALSE, FALSE, TRUE},
      {Nt(6, 2), TRUE, TRUE, FALSE, FALSE, FALSE, FALSE},
      {Nt(6, 3), TRUE, TRUE, TRUE, FALSE, FALSE, FALSE},
      {Nt(10, 0), TRUE, TRUE, TRUE, TRUE, FALSE, FALSE},
      {Nt(5, 1, 3, VER_NT_SERVER), FALSE, FALSE, FALSE, FALSE, FALSE, FALSE},
  };
  for (const auto& c : cases) {
    zel::system::SetOsVersion(c.version);
    SCOPED_TRACE(testing::Message() << c.version.major << "." << c.version.minor << " sp"
                                    << c.version.servicePackMajor);
    EXPECT_EQ(CBtUtils::IsOSWin7(), c.win7);
    EXPECT_EQ(CBtUtils::IsOSWin8(), c.win8);
    EXPECT_EQ(CBtUtils::IsOSWin8_1orHigher(), c.win81);
    EXPECT_EQ(CBtUtils::IsWin10(), c.win10);
    EXPECT_EQ(CBtUtils::IsOSVistaSP1OrLower(), c.vistaSp1OrLower);
    EXPECT_EQ(CBtUtils::IsOSVistaOrWin7Server(), c.vistaServer);
  }
}

TEST_F(PlatformTest, FailedWindows8ChecksTellTheDebugger) {
  // The capture has to exist before the calls, as it collects the debugger lines written while it
  // lives.
  zel::debug::ScopedCapture capture;
  zel::system::SetOsVersion(Nt(6, 2));
  // 6.2 passes this check and leaves no line. The next call needs 6.3 and writes the first line,
  // and the check under 6.1 writes the second.
  CBtUtils::IsOSWin8();
  CBtUtils::IsOSWin8_1orHigher();
  zel::system::SetOsVersion(Nt(6, 1));
  CBtUtils::IsOSWin8();
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"IsOSWin8_1orHigher fails", "IsOSWin8 fails"}));
}

TEST_F(PlatformTest, Windows7HelpFollowsTheInstallSwitchFromWindows7On) {
  // Below 6.1 the switch is not consulted: 6.0 answers TRUE even with 0. From 6.1 on a missing
  // value counts like 0, and a nonzero value such as 7 turns the help on.
  struct Case {
    OsVersion version;
    int enableWin7Help;  // -1: no install record
    BOOL enabled;
  } cases[] = {{Nt(6, 0), -1, TRUE}, {Nt(6, 0), 0, TRUE}, {Nt(6, 1), -1, FALSE}, {Nt(6, 1), 0, FALSE},
               {Nt(6, 1), 1, TRUE},  {Nt(10, 0), 7, TRUE}};
  for (const auto& c : cases) {
    // Removes the value of the case before, so that -1 really runs without an install record.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kInstallKey);
    if (c.enableWin7Help >= 0) SetMachineDword(kInstallKey, u"EnableWin7Help", static_cast<DWORD>(c.enableWin7Help));
    zel::system::SetOsVersion(c.version);
    EXPECT_EQ(CBtUtils::IsWin7HelpEnabled(), c.enabled) << c.version.minor << " " << c.enableWin7Help;
  }
}

// One simulated system with its expected answer. The two nations are kept apart because only one
// of them counts on a given system; where they differ, the answer shows which one was asked.
struct LowPowerCase {
  OsVersion version;
  GEOID userNation;
  GEOID localeNation;
  BOOL required;
};

// Sets the version and both nations before it asks, since these settings are global and would
// otherwise carry over from the case before.
void ExpectLowPower(const LowPowerCase& c) {
  zel::system::SetOsVersion(c.version);
  zel::system::SetUserNation(c.userNation);
  zel::system::SetSystemLocaleNation(c.localeNation);
  EXPECT_EQ(CBtUtils::IsLowPowerRequired(), c.required)
      << c.version.major << "." << c.version.minor << " nation " << c.userNation << " locale " << c.localeNation;
}

TEST_F(PlatformTest, LowPowerByTheLocalesCountryOnOlderSystems) {
  // In the first row the user's nation, 84, would give TRUE if it were consulted; the locale's 244
  // makes it FALSE. The second row swaps the two and the answer turns.
  const LowPowerCase cases[] = {{NineX(10), 84, 244, FALSE},  // 98 asks for the locale's country code
                                {NineX(10), 244, 84, TRUE},
                                {NineX(0), 244, 45, TRUE},
                                {Nt(5, 0), 244, 45, TRUE},
                                {Nt(4, 0), 84, 94, FALSE}};
  for (const auto& c : cases) ExpectLowPower(c);
}

TEST_F(PlatformTest, LowPowerByTheUsersNationFromWindowsMeAndXpOn) {
  // The process's own kernel32, with the two nation functions looked up by name.
  const LowPowerCase cases[] = {{Nt(6, 1), 84, 244, TRUE},     // France
                                {Nt(5, 1), 45, 244, TRUE},     // China
                                {Nt(10, 0), 244, 84, FALSE},   // the locale does not count from XP on
                                {Nt(10, 0), 122, 45, FALSE},
                                {NineX(90), 84, 244, TRUE}};   // Me asks for the nation too
  for (const auto& c : cases) ExpectLowPower(c);
  // Both nations are 84 here, which requires low power by either route when it works. The answer
  // is still FALSE with one function missing, so there is no fallback to the locale's country.
  for (const char* missing : {"GetUserGeoID", "GetGeoInfoA"}) {
    // An assertion, because the check below would mean nothing if the export were still there.
    ASSERT_TRUE(zel::module::SetExportMissing(u"kernel32.dll", missing, true));
    ExpectLowPower({Nt(6, 1), 84, 84, FALSE});
    // Put back before the next round, so that just one function is missing at a time and later
    // tests find kernel32 complete.
    zel::module::SetExportMissing(u"kernel32.dll", missing, false);
  }
}

}  // namespace
}  // namespace core_test
