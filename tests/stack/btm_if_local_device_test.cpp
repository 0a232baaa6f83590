// The local device through the driver client: features to SCO packet types and air codings,
// up checks, class and name changes, versions and security indexes.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/base/win_error.h"
#include "tests/stack/btm_if_test_support.h"

namespace zel::stack::testing {
namespace {

std::array<BYTE, 8> Features(std::initializer_list<int> bits) {
  std::array<BYTE, 8> f{};
  for (int b : bits) f[b / 8] |= static_cast<BYTE>(1 << (b % 8));
  return f;
}

TEST(ScoFeaturesTest, FeaturesGiveThePacketTypesAndAirCodings) {
  const struct {
    std::array<BYTE, 8> features;
    UINT8 packetTypes;
    UINT8 airCoding;
  } cases[] = {
      {Features({}), 0xC0, 0},
      {Features({11}), 0xC1, 0},
      {Features({11, 12, 13}), 0xC7, 0},
      {Features({31, 32, 33}), 0xF8, 0},
      {Features({45}), 0x80, 0},
      {Features({45, 46}), 0x00, 0},
      {Features({16}), 0xC0, 1},
      {Features({15}), 0xC0, 2},
      {Features({14, 15, 16}), 0xC0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.features.data(), 8));
    EXPECT_EQ(btm_sco_packet_types(c.features.data()), c.packetTypes);
    EXPECT_EQ(btm_air_coding(c.features.data()), c.airCoding);
  }
}

class LocalDeviceTest : public DriverClientTest {
 protected:
  void SetUp() override {
    DriverClientTest::SetUp();
    ASSERT_TRUE(btm_if_register(false));
    bluetooth::ClearStackDriverRequests();
  }
};

TEST_F(LocalDeviceTest, TheDriversDeviceRecordIsKept) {
  ASSERT_TRUE(BTM_IsQntrDeviceUp());
  EXPECT_EQ(Hex(BTM_ReadLocalDeviceAddress(), 6), "025a11c00001");
  EXPECT_STREQ(BTM_ReadLocalDeviceName(), "WORKSTATION");
  EXPECT_EQ(Hex(BTM_ReadLocalDeviceClass(), 3), "120104");
  EXPECT_EQ(Hex(BTM_ReadLocalFeatures(), 8), "bffe8ffedbff7b87");
  EXPECT_EQ(BTM_ReadScoPacketTypes(), 0x3F);
  EXPECT_EQ(BTM_ReadAirCoding(), 7);
  m_world->SetRadioPower(false);
  EXPECT_FALSE(BTM_IsQntrDeviceUp());
}

TEST_F(LocalDeviceTest, TheSameClassIsSentOnceAndAFailedOneAgain) {
  const BYTE cls[3] = {0x12, 0x01, 0x0C};
  m_world->SetFault("kernel.setDeviceClass.status", std::int64_t{6});
  EXPECT_EQ(BTM_SetDeviceClass(cls), 6);
  m_world->ClearFault("kernel.setDeviceClass.status");
  EXPECT_EQ(BTM_SetDeviceClass(cls), 0);
  EXPECT_EQ(BTM_SetDeviceClass(cls), 0);
  EXPECT_EQ(Sent(IOCTL_BTM_SET_DEV_CLASS).size(), 2u);
  EXPECT_EQ(m_world->Radio()->classOfDevice, 0x12010Cu);
  m_world->SetFault("kernel.setDeviceClass.error", std::int64_t{ERROR_GEN_FAILURE});
  const BYTE other[3] = {0x24, 0x04, 0x04};
  EXPECT_EQ(BTM_SetDeviceClass(other), BTM_IF_WRONG_MODE);
}

TEST_F(LocalDeviceTest, NamesUpTo248CharactersAreSentWithTheirZero) {
  const std::string longest(248, 'n');
  EXPECT_EQ(BTM_SetLocalDeviceName(longest.c_str()), 0);
  const auto sent = Sent(IOCTL_BTM_SET_LOCAL_NAME);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].size(), 249u);
  EXPECT_EQ(m_world->Radio()->name, longest);
  EXPECT_EQ(BTM_SetLocalDeviceName(std::string(249, 'n').c_str()), BTM_IF_ILLEGAL_VALUE);
  EXPECT_EQ(BTM_SetLocalDeviceName(""), BTM_IF_ILLEGAL_VALUE);
  EXPECT_EQ(Sent(IOCTL_BTM_SET_LOCAL_NAME).size(), 1u);
}

TEST_F(LocalDeviceTest, LocalVersionComesFromTheDriver) {
  tBTM_VERSION_INFO v{};
  ASSERT_EQ(BTM_ReadLocalVersion(&v), 0);
  EXPECT_EQ(v.hci_version, 8);
  EXPECT_EQ(v.hci_revision, 0x0100);
  EXPECT_EQ(v.lmp_version, 8);
  EXPECT_EQ(v.manufacturer, 0x0123);
  EXPECT_EQ(v.lmp_subversion, 0x0220);
  EXPECT_TRUE(Sent(ZELKRNL_IOCTL_HCI_CMD_WITH_WAIT).empty());
}

TEST_F(LocalDeviceTest, AZeroRevisionAndSubversionBringOneHciVersionCommand) {
  m_world->UpdateRadio([](sim::LocalRadio& r) { r.hciRevision = r.lmpSubversion = 0; });
  tBTM_VERSION_INFO v{};
  ASSERT_EQ(BTM_ReadLocalVersion(&v), 0);
  const auto hci = Sent(ZELKRNL_IOCTL_HCI_CMD_WITH_WAIT);
  ASSERT_EQ(hci.size(), 1u);
  EXPECT_EQ(Hex(hci[0].data(), hci[0].size()), "0000030000000200011000");
  EXPECT_EQ(Sent(IOCTL_BTM_READ_LOCAL_VERSION).size(), 2u);
  m_world->SetFault("kernel.hciCommand.error", std::int64_t{ERROR_GEN_FAILURE});
  EXPECT_EQ(BTM_ReadLocalVersion(&v), BTM_IF_VERSION_FAILED);
}

TEST_F(LocalDeviceTest, AShortVersionReplyIsAFailure) {
  m_world->SetFault("kernel.readLocalVersion.error", std::int64_t{ERROR_GEN_FAILURE});
  tBTM_VERSION_INFO v{0x55, 0x5555, 0x55, 0x5555, 0x5555};
  EXPECT_EQ(BTM_ReadLocalVersion(&v), BTM_IF_VERSION_FAILED);
  EXPECT_EQ(v.hci_version, 0x55);
}

TEST_F(LocalDeviceTest, RemoteVersionAndReasons) {
  UINT8 lmp = 0;
  UINT16 manufacturer = 0, sub = 0;
  m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.version = {9, 0x0A0B, 0x000F}; });
  EXPECT_EQ(BTM_ReadRemoteVersion(kPhoneBda, &lmp, &manufacturer, &sub), 0);
  EXPECT_EQ(lmp, 9);
  EXPECT_EQ(manufacturer, 0x000F);
  EXPECT_EQ(sub, 0x0A0B);
  const BYTE unknown[6] = {0, 0, 0, 0, 0, 9};
  EXPECT_EQ(BTM_ReadRemoteVersion(unknown, &lmp, nullptr, nullptr), BTM_IF_ILLEGAL_VALUE);
  EXPECT_EQ(BTM_ReadAclDiscReason(), 0x13);
  m_world->SetFault("kernel.scoDisconnectReason.error", std::int64_t{ERROR_GEN_FAILURE});
  EXPECT_EQ(BTM_ReadScoDiscReason(), 65535);
}

TEST_F(LocalDeviceTest, DeviceUpAnswersTheAddressOfTheRadioThatIsUp) {
  BYTE address[6] = {};
  EXPECT_TRUE(BTM_IsDeviceUp(address));
  EXPECT_EQ(Hex(address, 6), "025a11c00001");
  EXPECT_TRUE(BTM_IsDevicePresent());
  EXPECT_FALSE(btm_is_remname_active());
  EXPECT_EQ(BTM_GetDeviceUpKind(), 2);
}

TEST_F(LocalDeviceTest, WindowsStackSecurityIndexesRunFrom1To63) {
  UseWindowsStack();
  for (int i = 1; i <= 63; ++i) ASSERT_EQ(BTM_AllocateSecurityIndex(nullptr), i);
  EXPECT_EQ(BTM_AllocateSecurityIndex(nullptr), 0);
  EXPECT_EQ(BTM_ReleaseSecurityIndex(64), 63);   // outside the table: nothing changes
  EXPECT_EQ(BTM_ReleaseSecurityIndex(200), 63);
  EXPECT_EQ(BTM_ReleaseSecurityIndex(10), 62);
  EXPECT_EQ(BTM_ReleaseSecurityIndex(10), 62);  // not taken any more
  EXPECT_EQ(BTM_AllocateSecurityIndex(nullptr), 10);
  for (int i = 1; i <= 63; ++i) BTM_ReleaseSecurityIndex(static_cast<UINT8>(i));
  EXPECT_TRUE(bluetooth::StackDriverRequests().empty());
}

TEST_F(LocalDeviceTest, DriverSecurityIndexesComeFromTheDriver) {
  EXPECT_EQ(BTM_AllocateSecurityIndex(nullptr), 1);
  EXPECT_EQ(BTM_AllocateSecurityIndex(nullptr), 2);
  EXPECT_EQ(BTM_ReleaseSecurityIndex(1), 0);
  EXPECT_EQ(BTM_AllocateSecurityIndex(nullptr), 1);
}

TEST_F(LocalDeviceTest, WindowsStackCapabilitiesComeFromTheAudioDevice) {
  UseWindowsStack();
  EXPECT_TRUE(IsMsDeviceUp());
  EXPECT_EQ(BTM_ReadScoPacketTypes(), 0x3F);
  auto scenario = m_world->Snapshot();
  scenario.drivers.audio.present = false;
  ASSERT_TRUE(m_world->Load(scenario));
  EXPECT_TRUE(IsMsDeviceUp());  // known already
  BTM_ResetCachedState();
  UseWindowsStack();
  LogCapture log;
  EXPECT_FALSE(IsMsDeviceUp());
  EXPECT_TRUE(log.Contains("***** IsMsDeviceUp: CreateFile failed. error=0x2"));
}

TEST_F(LocalDeviceTest, ResetCallsBackWhateverTheOutcome) {
  m_world->SetFault("kernel.deviceReset.error", std::int64_t{ERROR_GEN_FAILURE});
  BTM_DeviceReset([](UINT8 s) { Record("reset " + std::to_string(s)); });
  EXPECT_EQ(CallbackRecorder::Get().Lines(), (std::vector<std::string>{"reset 0"}));
  EXPECT_TRUE(BTM_StartStack());
  m_world->SetFault("kernel.stopStack.error", std::int64_t{ERROR_GEN_FAILURE});
  LogCapture log;
  EXPECT_FALSE(BTM_StopStack());
  EXPECT_TRUE(log.Contains("Unable to stop stack, Code: 31"));
}

}  // namespace
}  // namespace zel::stack::testing
