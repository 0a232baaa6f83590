// The installation record: defaults, the installer's value order and types, a full round
// trip, the library folder, the uncached accessors and a non-administrator's save.
#include "config/install_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings_values.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// Drives the installation record through Read and Save against a ScopedTestRegistry that each test
// creates before it touches the registry. Values enter through the seeding helpers or through Save
// on a filled object, and come back through Read or through the free accessor functions. An object
// starts with defaults, and Read replaces just the fields whose stored value is usable, which is
// why several tests check fields nobody stored. The SendTo switches follow the same pattern under
// a subkey of their own.
constexpr char16_t kInstallKey[] = u"Software\\Veltrix\\Install";

void SetInstallText(const std::u16string& name, const std::u16string& text) {
  SetValue(HKEY_LOCAL_MACHINE, kInstallKey, name, REG_SZ, WideBytes(text, true));
}

// Read reports the missing key through its return code but leaves the object usable: a caller that
// ignores the code still sees port 3 and language 1033.
TEST(InstallRecord, MissingRecordAnswersNotFoundAndKeepsTheDefaults) {
  zel::registry::ScopedTestRegistry reg;
  CBTInstallCfg cfg;
  EXPECT_EQ(cfg.m_hBaseKey, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(cfg.Read(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(cfg.m_dwStartPort, 3u);
  EXPECT_EQ(cfg.m_dwShowUnplugDeviceDlg, 1u);
  EXPECT_EQ(cfg.m_dwLangID, 1033u);
  EXPECT_EQ(cfg.m_dwDisableZELDI, 1u);
  EXPECT_EQ(cfg.m_dwServicePack, 0u);
  EXPECT_EQ(cfg.m_dwProfilePack, 0u);
  EXPECT_EQ(cfg.m_eInstallState, 0u);
  EXPECT_EQ(cfg.m_szInstallDir[0], 0);
  EXPECT_EQ(cfg.m_ftLastNonUpgradeInstallTime.dwLowDateTime, 0u);
  EXPECT_EQ(cfg.m_ftLastNonUpgradeInstallTime.dwHighDateTime, 0u);
}

TEST(InstallRecord, ValuesMissingFromAnExistingRecordKeepTheirDefaults) {
  zel::registry::ScopedTestRegistry reg;
  // One good value makes the key exist, so Read succeeds, and the bad values beside it must not
  // stop this one from being taken.
  SetDword(HKEY_LOCAL_MACHINE, kInstallKey, u"ProfilePack", 2);
  // A value of the wrong type or size is not taken either.
  SetValue(HKEY_LOCAL_MACHINE, kInstallKey, u"LangID", REG_SZ, WideBytes(u"1031", true));
  // Wrong in both type and size: two zero bytes where a DWORD belongs. Had they been taken the
  // field would be 0, so the 1 expected below proves the default stayed.
  SetValue(HKEY_LOCAL_MACHINE, kInstallKey, u"DisableZELDI", REG_BINARY, {0, 0});
  CBTInstallCfg cfg;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(cfg.m_dwProfilePack, 2u);
  EXPECT_EQ(cfg.m_dwLangID, 1033u);
  EXPECT_EQ(cfg.m_dwDisableZELDI, 1u);
  EXPECT_EQ(cfg.m_dwStartPort, 3u);
}

// Save on an untouched object still writes all 25 values, defaults and empty strings included, so
// a value added to Save needs a row at the matching place in this table.
TEST(InstallRecord, SaveWritesEveryValueInTheInstallersOrderWithItsType) {
  zel::registry::ScopedTestRegistry reg;
  CBTInstallCfg cfg;
  ASSERT_EQ(cfg.Save(), ERROR_SUCCESS);
  struct Expected {
    const char16_t* name;
    DWORD type;
  };
  // Position matters: row i is compared with the i-th write, so moving a row fails the test even
  // when names and types are right.
  const std::vector<Expected> expected = {
      {u"INSTALLDIR", REG_SZ},
      {u"ZELVERS", REG_SZ},
      {u"StartPort", REG_DWORD},
      {u"BT_EXCHG_FLDR", REG_SZ},
      {u"BT_NET_CONN_NAME", REG_SZ},
      {u"CustomLogoBitmap", REG_SZ},
      {u"ShowUnplugDeviceDlg", REG_DWORD},
      {u"DisplayName", REG_SZ},
      {u"ServicePack", REG_DWORD},
      {u"LastNonUpgradeInstallTime", REG_BINARY},
      {u"LangID", REG_DWORD},
      {u"ERIM", REG_BINARY},
      {u"DeviceID", REG_SZ},
      {u"SmartDongle", REG_DWORD},
      {u"REZA_MPT", REG_DWORD},
      {u"VERSION", REG_SZ},
      {u"DriverInstallMask", REG_DWORD},
      {u"ProfilePack", REG_DWORD},
      {u"InstallState", REG_DWORD},
      {u"Code", REG_DWORD},
      {u"EasyPairIcon", REG_DWORD},
      {u"DisablePreFirstRun", REG_DWORD},
      {u"EnableWin7Help", REG_DWORD},
      {u"UninstallQTXBTUMS", REG_DWORD},
      {u"DisableZELDI", REG_DWORD},
  };
  // Only the value writes are kept, because any other logged call would shift the indexes against
  // the table.
  std::vector<zel::registry::RecordedRegCall> sets;
  for (const auto& call : reg.Calls())
    if (call.call == zel::registry::RegCall::SetValue) sets.push_back(call);
  // Has to end the test on a mismatch, since the loop below indexes both lists with the same i.
  ASSERT_EQ(sets.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sets[i].value, expected[i].name) << i;
    EXPECT_EQ(sets[i].type, expected[i].type) << i;
    EXPECT_EQ(sets[i].key, u"HKEY_LOCAL_MACHINE\\Software\\Veltrix\\Install");
  }
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kInstallKey, u"LastNonUpgradeInstallTime")->data.size(), 8u);
}

// A second object does the reading, so agreement can only come through the registry. Where a
// default is known the number differs from it, such as port 7 against 3 or DisableZELDI 0 against
// 1, so a field that was skipped shows its default and fails.
TEST(InstallRecord, EveryValueSurvivesARoundTrip) {
  zel::registry::ScopedTestRegistry reg;
  CBTInstallCfg out;
  zel::config::CopyWideField(out.m_szInstallDir, u"C:\\Program Files\\Veltrix\\");
  zel::config::CopyWideField(out.m_szZelVers, u"ZEL 6.3");
  zel::config::CopyWideField(out.m_szBtExchgFldr, u"C:\\Exchange");
  zel::config::CopyWideField(out.m_szBtNetConnName, u"Bluetooth Network");
  zel::config::CopyWideField(out.m_szCustomLogoBitmap, u"logo.bmp");
  zel::config::CopyWideField(out.m_szDisplayName, u"Veltrix Bluetooth");
  zel::config::CopyWideField(out.m_szERIM, u"ERIM1");
  zel::config::CopyWideField(out.m_szDeviceID, u"USB\\VID_0A12&PID_0001");
  zel::config::CopyWideField(out.m_szVersion, u"6.3.0.5800");
  out.m_dwStartPort = 7;
  out.m_dwShowUnplugDeviceDlg = 0;
  out.m_dwServicePack = 2;
  out.m_ftLastNonUpgradeInstallTime = {0x89ABCDEFu, 0x01234567u};
  out.m_dwLangID = 1031;
  out.m_dwSmartDongle = 1;
  out.m_dwREZA_MPT = 4;
  out.m_dwDriverInstallMask = 0x1F;
  out.m_dwProfilePack = 3;
  out.m_eInstallState = CBTInstallCfg::EInstallState{2};
  out.m_dwCode = 0xC0DE;
  out.m_dwEasyPairIcon = 1;
  out.m_dwDisablePreFirstRun = 1;
  out.m_dwEnableWin7Help = 1;
  out.m_eUninstallQTXBTUMS = CBTInstallCfg::EUninstallQTXBTUMS{1};
  out.m_dwDisableZELDI = 0;
  ASSERT_EQ(out.Save(), ERROR_SUCCESS);

  CBTInstallCfg in;
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(in.m_szInstallDir), out.m_szInstallDir);
  // Never set on the saving object and not among the saved values: Read derives it by appending
  // "SysWow64\" to the install folder, which here already ends in a backslash.
  EXPECT_EQ(std::u16string(in.m_szInstallDirWow64), u"C:\\Program Files\\Veltrix\\SysWow64\\");
  EXPECT_EQ(std::u16string(in.m_szZelVers), out.m_szZelVers);
  EXPECT_EQ(std::u16string(in.m_szBtExchgFldr), out.m_szBtExchgFldr);
  EXPECT_EQ(std::u16string(in.m_szBtNetConnName), out.m_szBtNetConnName);
  EXPECT_EQ(std::u16string(in.m_szCustomLogoBitmap), out.m_szCustomLogoBitmap);
  EXPECT_EQ(std::u16string(in.m_szDisplayName), out.m_szDisplayName);
  EXPECT_EQ(std::u16string(in.m_szERIM), out.m_szERIM);
  EXPECT_EQ(std::u16string(in.m_szDeviceID), out.m_szDeviceID);
  EXPECT_EQ(std::u16string(in.m_szVersion), out.m_szVersion);
  EXPECT_EQ(in.m_dwStartPort, 7u);
  EXPECT_EQ(in.m_dwShowUnplugDeviceDlg, 0u);
  EXPECT_EQ(in.m_dwServicePack, 2u);
  EXPECT_EQ(in.m_ftLastNonUpgradeInstallTime.dwLowDateTime, 0x89ABCDEFu);
  EXPECT_EQ(in.m_ftLastNonUpgradeInstallTime.dwHighDateTime, 0x01234567u);
  EXPECT_EQ(in.m_dwLangID, 1031u);
  EXPECT_EQ(in.m_dwSmartDongle, 1u);
  EXPECT_EQ(in.m_dwREZA_MPT, 4u);
  EXPECT_EQ(in.m_dwDriverInstallMask, 0x1Fu);
  EXPECT_EQ(in.m_dwProfilePack, 3u);
  EXPECT_EQ(in.m_eInstallState, 2u);
  EXPECT_EQ(in.m_dwCode, 0xC0DEu);
  EXPECT_EQ(in.m_dwEasyPairIcon, 1u);
  EXPECT_EQ(in.m_dwDisablePreFirstRun, 1u);
  EXPECT_EQ(in.m_dwEnableWin7Help, 1u);
  EXPECT_EQ(in.m_eUninstallQTXBTUMS, 1u);
  EXPECT_EQ(in.m_dwDisableZELDI, 0u);
}

// Five characters plus the NUL are 6 units of 2 bytes, so 12 bytes are stored. The type is
// REG_BINARY although the content is text.
TEST(InstallRecord, ErimIsStoredAsBinaryWideTextWithItsNulAndReadsBackWhole) {
  zel::registry::ScopedTestRegistry reg;
  CBTInstallCfg out;
  zel::config::CopyWideField(out.m_szERIM, u"ABCDE");
  ASSERT_EQ(out.Save(), ERROR_SUCCESS);
  const auto stored = GetValue(HKEY_LOCAL_MACHINE, kInstallKey, u"ERIM");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->type, REG_BINARY);
  EXPECT_EQ(stored->data, WideBytes(u"ABCDE", true));
  CBTInstallCfg in;
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(in.m_szERIM), u"ABCDE");
}

struct DllPathCase {
  const char* label;
  std::u16string installDir;
  std::u16string expectedPath;   // ConditionalDllPath without WOW64
  std::u16string expectedWow64;  // the SysWow64 variant
};

class ConditionalDllPathNative : public ::testing::TestWithParam<DllPathCase> {};

// WOW64 is not switched on here, so ConditionalDllPath returns the plain install folder even
// though Read has also filled m_szInstallDirWow64.
TEST_P(ConditionalDllPathNative, IsTheInstallFolderAndTheWow64VariantIsFormed) {
  zel::registry::ScopedTestRegistry reg;
  const DllPathCase& c = GetParam();
  if (!c.installDir.empty()) SetInstallText(u"INSTALLDIR", c.installDir);
  // Makes the key exist in every row. Without it the row that has no folder would get
  // ERROR_FILE_NOT_FOUND from Read and stop at the assertion below.
  SetDword(HKEY_LOCAL_MACHINE, kInstallKey, u"ProfilePack", 0);
  CBTInstallCfg cfg;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(cfg.ConditionalDllPath()), c.expectedPath);
  EXPECT_EQ(std::u16string(cfg.m_szInstallDirWow64), c.expectedWow64);
}

// The last two rows sit on either side of the length limit. A folder of 249 + 1 = 250 characters
// plus the 9 of "SysWow64\" is 259, and the NUL makes 260, which fits; from 251 characters the
// total is 261 and the variant stays empty. The install folder itself is kept whole in both.
INSTANTIATE_TEST_SUITE_P(
    Table, ConditionalDllPathNative,
    ::testing::Values(DllPathCase{"install_folder", u"C:\\Prog\\", u"C:\\Prog\\", u"C:\\Prog\\SysWow64\\"},
                      // No folder: no relative "SysWow64\" either, so callers use the bare name.
                      DllPathCase{"no_install_folder", u"", u"", u""},
                      // 251 + 9 characters leave no room for the NUL: no cut path.
                      DllPathCase{"too_long_for_the_variant", std::u16string(251, u'd'), std::u16string(251, u'd'),
                                  u""},
                      DllPathCase{"longest_that_fits", std::u16string(249, u'd') + u"\\",
                                  std::u16string(249, u'd') + u"\\", std::u16string(249, u'd') + u"\\SysWow64\\"}),
    [](const ::testing::TestParamInfo<DllPathCase>& info) { return std::string(info.param.label); });

struct MajorVersionCase {
  const char* label;
  const char16_t* version;  // null: no "VERSION" value
  DWORD expected;
};

class InstallMajorVersion : public ::testing::TestWithParam<MajorVersionCase> {};

TEST_P(InstallMajorVersion, IsTheLeadingNumberOfVersion) {
  zel::registry::ScopedTestRegistry reg;
  const MajorVersionCase& c = GetParam();
  if (c.version) SetInstallText(u"VERSION", c.version);
  EXPECT_EQ(GetInstallMajorVersion(), c.expected);
}

// The whole leading run of digits counts, so "10.0" gives 10 and not 1, and no dot is needed.
// Anything else in front, even a space, gives 0. 99999999999 exceeds the DWORD maximum of
// 4294967295 and gives 0 instead of a wrapped number. A result of 0 therefore does not tell a
// missing version from an unreadable one.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallMajorVersion,
    ::testing::Values(MajorVersionCase{"four_parts", u"6.3.0.5800", 6}, MajorVersionCase{"two_digits", u"10.0", 10},
                      MajorVersionCase{"bare_number", u"7", 7}, MajorVersionCase{"empty", u"", 0},
                      MajorVersionCase{"not_a_digit", u"v6.3", 0}, MajorVersionCase{"leading_space", u" 6.3", 0},
                      MajorVersionCase{"too_large", u"99999999999.1", 0}, MajorVersionCase{"no_record", nullptr, 0}),
    [](const ::testing::TestParamInfo<MajorVersionCase>& info) { return std::string(info.param.label); });

// Values change between calls within one process, so an accessor that kept its first answer would
// fail at the next check. The first two calls run before the key exists and answer 0.
TEST(InstallAccessors, ReadTheRegistryOnEveryCall) {
  zel::registry::ScopedTestRegistry reg;
  EXPECT_EQ(GetProfilePack(), 0u);
  EXPECT_EQ(GetInstallSmartDongle(), 0u);
  SetDword(HKEY_LOCAL_MACHINE, kInstallKey, u"ProfilePack", 2);
  SetDword(HKEY_LOCAL_MACHINE, kInstallKey, u"SmartDongle", 1);
  EXPECT_EQ(GetProfilePack(), 2u);
  EXPECT_EQ(GetInstallProfilePack(), 2u);
  EXPECT_EQ(GetInstallSmartDongle(), 1u);
  SetDword(HKEY_LOCAL_MACHINE, kInstallKey, u"ProfilePack", 5);
  SetInstallText(u"VERSION", u"6.1");
  EXPECT_EQ(GetProfilePack(), 5u);
  EXPECT_EQ(GetInstallMajorVersion(), 6u);
  SetInstallText(u"VERSION", u"10.0.1");
  EXPECT_EQ(GetInstallMajorVersion(), 10u);
}

// After the refused save the object and the registry differ: the field keeps 4 while the stored
// value stays 1. Only the return code tells the caller that nothing was stored.
TEST(InstallRecord, NonAdministratorSaveIsDeniedAndTheObjectKeepsItsValues) {
  zel::registry::ScopedTestRegistry reg;
  SetDword(HKEY_LOCAL_MACHINE, kInstallKey, u"ProfilePack", 1);
  // The seed must be stored before the hive turns read-only, and the log is cleared afterwards so
  // that the seed cannot be mistaken for a write made by Save.
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  reg.ClearCalls();
  CBTInstallCfg cfg;
  ASSERT_EQ(cfg.Read(), ERROR_SUCCESS);
  cfg.m_dwProfilePack = 4;
  EXPECT_EQ(cfg.Save(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(cfg.m_dwProfilePack, 4u);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  for (const auto& call : reg.Calls()) EXPECT_NE(call.call, zel::registry::RegCall::SetValue);
  EXPECT_EQ(GetProfilePack(), 1u);
}

// Two of the five switches are turned off and three left on. The second object starts with all of
// them at 1, so its zeros for IE and WAB can only come from the registry.
TEST(InstallSendTo, DefaultsAreOnAndEachSwitchRoundTrips) {
  zel::registry::ScopedTestRegistry reg;
  CBTInstallSendToCfg fresh;
  EXPECT_EQ(fresh.Read(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(fresh.m_dwInstallSendToExplorer, 1u);
  EXPECT_EQ(fresh.m_dwInstallSendToIE, 1u);
  EXPECT_EQ(fresh.m_dwInstallSendToNotes, 1u);
  EXPECT_EQ(fresh.m_dwInstallSendToOffice, 1u);
  EXPECT_EQ(fresh.m_dwInstallSendToWAB, 1u);

  fresh.m_dwInstallSendToIE = 0;
  fresh.m_dwInstallSendToWAB = 0;
  ASSERT_EQ(fresh.Save(), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install\\SendTo"));
  CBTInstallSendToCfg back;
  ASSERT_EQ(back.Read(), ERROR_SUCCESS);
  EXPECT_EQ(back.m_dwInstallSendToExplorer, 1u);
  EXPECT_EQ(back.m_dwInstallSendToIE, 0u);
  EXPECT_EQ(back.m_dwInstallSendToNotes, 1u);
  EXPECT_EQ(back.m_dwInstallSendToOffice, 1u);
  EXPECT_EQ(back.m_dwInstallSendToWAB, 0u);
}

}  // namespace
