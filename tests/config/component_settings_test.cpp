// Installed components, hardware ports (numbered "%04d" from the port) and the state entry.
#include "config/component_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings_values.h"
#include "config_test_support.h"
#include "platform/registry/test_registry.h"

using namespace config_test;

namespace {

// These entries live under the machine root and are saved and read back there through a test
// registry. A hardware port ties its number to its key name in both directions, so the tests check
// what happens when either is missing or they disagree. The state entry is also driven through
// GetAll and PutAll directly, to show what they do without an open key.
constexpr char16_t kPortsKey[] = u"Software\\Veltrix\\Hardware\\Ports";

TEST(ComponentCfg, LivesUnderTheComponentsKeyOfTheMachineAndRoundTrips) {
  zel::registry::ScopedTestRegistry reg;
  CBTComponentCfg out(u"Audio");
  EXPECT_EQ(out.m_hBaseKey, HKEY_LOCAL_MACHINE);
  // Nothing has been saved yet; the failed Read must leave the flags at their default.
  EXPECT_EQ(out.Read(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(out.m_dwFlags, 0u);
  out.m_dwFlags = 0x11;
  zel::config::CopyWideField(out.m_szDir, u"C:\\Prog\\Audio\\");
  ASSERT_EQ(out.Save(), ERROR_SUCCESS);
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Components\\Audio", u"Dir")->type, REG_SZ);

  CBTComponentCfg in(u"AUDIO");  // key names are found in any letter case
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_EQ(in.m_dwFlags, 0x11u);
  EXPECT_EQ(std::u16string(in.m_szDir), u"C:\\Prog\\Audio\\");
}

struct PortNameCase {
  const char* label;
  DWORD port;
  std::u16string expectedKey;
};

class HWPortSave : public ::testing::TestWithParam<PortNameCase> {};

TEST_P(HWPortSave, UnnamedEntryIsNamedFromItsPortNumber) {
  zel::registry::ScopedTestRegistry reg;
  const PortNameCase& c = GetParam();
  CBTHWPortCfg out;
  out.m_dwPortNumber = c.port;
  out.m_dwRefCount = 2;
  out.m_dwHwPort = 9;
  ASSERT_EQ(out.Save(), ERROR_SUCCESS);
  // Save stores the generated name in the object too, so the object then refers to the key it
  // created.
  EXPECT_EQ(std::u16string(out.m_szKeyName), c.expectedKey);
  ASSERT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE, kPortsKey), std::vector<std::u16string>{c.expectedKey});

  CBTHWPortCfg in(c.expectedKey.c_str());
  // The constructor already takes the number from the name, so it is cleared next to make Read
  // restore it.
  EXPECT_EQ(in.m_dwPortNumber, c.port);
  in.m_dwPortNumber = 0;
  ASSERT_EQ(in.Read(), ERROR_SUCCESS);
  EXPECT_EQ(in.m_dwPortNumber, c.port);
  EXPECT_EQ(in.m_dwRefCount, 2u);
  EXPECT_EQ(in.m_dwHwPort, 9u);
}

// Padding never shortens: 5 becomes 0005, while 12345 keeps its five digits. Port 0 is a usable
// number and gives 0000, not an empty name.
INSTANTIATE_TEST_SUITE_P(
    Table, HWPortSave,
    ::testing::Values(PortNameCase{"one_digit", 5, u"0005"}, PortNameCase{"four_digits", 1234, u"1234"},
                      PortNameCase{"five_digits", 12345, u"12345"}, PortNameCase{"zero", 0, u"0000"}),
    [](const ::testing::TestParamInfo<PortNameCase>& info) { return std::string(info.param.label); });

TEST(HWPortCfg, NamedEntryKeepsItsNameAndANameThatIsNoNumberKeepsThePort) {
  zel::registry::ScopedTestRegistry reg;
  CBTHWPortCfg named(u"0007");
  named.m_dwPortNumber = 5;  // the name decides where it is saved
  ASSERT_EQ(named.Save(), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE, kPortsKey), std::vector<std::u16string>{u"0007"});

  // A key without values is enough for Read to succeed, so what remains in the object was not
  // overwritten.
  CreateKey(HKEY_LOCAL_MACHINE, std::u16string(kPortsKey) + u"\\Virtual");
  CBTHWPortCfg odd(u"Virtual");
  EXPECT_EQ(odd.m_dwPortNumber, 0u);
  // Set after construction, because the name yields 0; Read must not put that 0 back.
  odd.m_dwPortNumber = 3;
  ASSERT_EQ(odd.Read(), ERROR_SUCCESS);
  EXPECT_EQ(odd.m_dwPortNumber, 3u);
}

TEST(HWPortCfg, NonAdministratorSaveIsDenied) {
  zel::registry::ScopedTestRegistry reg;
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  CBTHWPortCfg port;
  port.m_dwPortNumber = 5;
  EXPECT_EQ(port.Save(), ERROR_ACCESS_DENIED);
  // Writing is allowed again before the check, which then confirms that the refused Save left no
  // key behind.
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kPortsKey));
}

// Reads and writes through the transfers directly, as GetAll/PutAll are called by Read/Save.
TEST(SetStateCfg, TransfersDisconnectDevicesOnlyWithAnOpenKey) {
  zel::registry::ScopedTestRegistry reg;
  CBTSetStateCfg state(u"State", u"Software\\Veltrix\\Test");
  EXPECT_EQ(state.m_hBaseKey, HKEY_LOCAL_MACHINE);
  state.m_dwDisconnectDevices = 1;
  // Without a key both transfers report success and do nothing, so the field keeps its 1.
  EXPECT_EQ(state.PutAll(nullptr), ERROR_SUCCESS);
  EXPECT_EQ(state.GetAll(nullptr), ERROR_SUCCESS);
  EXPECT_EQ(state.m_dwDisconnectDevices, 1u);
  // Has to come before Save below, which does write and would add a SetValue call to the record.
  for (const auto& call : reg.Calls()) EXPECT_NE(call.call, zel::registry::RegCall::SetValue);

  ASSERT_EQ(state.Save(), ERROR_SUCCESS);
  CBTSetStateCfg back(u"State", u"Software\\Veltrix\\Test");
  ASSERT_EQ(back.Read(), ERROR_SUCCESS);
  EXPECT_EQ(back.m_dwDisconnectDevices, 1u);
}

}  // namespace
