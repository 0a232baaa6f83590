// The local radio through the adapter: presence, address, name, class and versions, the modes
// with Windows refusing a change, the radio handle, and the signal strength of a device.
#include <gtest/gtest.h>

#include "platform/bluetooth/bluetooth_api.h"
#include "platform/debug/debug_output.h"
#include "platform/kernel/handle_table.h"
#include "stack/ms_local_device.h"
#include "stack/ms_modes.h"
#include "stack/ms_radio.h"
#include "stack/ms_trace.h"
#include "tests/stack/ms_test_support.h"

namespace zel::stack::testing {
namespace {

// Checks what the adapter reports about the local radio and how it changes the radio's modes. Each
// test starts from the default world, alters the radio, a device, a fault or the platform
// switches, and then compares results and output buffers. Buffers are often filled with marker
// values first, so that a field left unwritten can be told from one that was cleared. Handles
// obtained from the adapter belong to the test, which closes them.
class MsRadioTest : public MsStackTest {};

TEST_F(MsRadioTest, TheLocalRadiosIdentityComesThroughTheAdapter) {
  BD_ADDR bda = {};
  ASSERT_EQ(MSReadLocalBDA(bda), 1);
  EXPECT_EQ(std::memcmp(bda, kRadioBda, 6), 0);
  // A null buffer is accepted: the call still reports success when there is a radio to read.
  EXPECT_EQ(MSReadLocalBDA(nullptr), 1);
  BD_NAME name;
  // The filler makes a missing terminator visible, since the string comparison would run on into
  // the x characters.
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(MSReadLocalDeviceName(name), ERROR_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(name), "WORKSTATION");
  const BYTE* dc = MSReadDeviceClass();
  EXPECT_EQ(dc[0], 0x12);
  EXPECT_EQ(dc[1], 0x01);
  EXPECT_EQ(dc[2], 0x04);
  EXPECT_EQ(MSGetDeviceMfgId(), 0x0123);
  EXPECT_EQ(winsock::StartupCount(), 1) << "each call ends the Winsock use it started";
}

TEST_F(MsRadioTest, WithoutARadioTheQueriesFailAndTheClassStaysAsItWas) {
  // This first read matters: with the radio gone, the later call returns the class bytes obtained
  // here, so dc[0] is still 0x12.
  MSReadDeviceClass();
  m_world->SetRadio(std::nullopt);
  EXPECT_EQ(MSIsRadioUp(), 0);
  BD_ADDR bda = {};
  EXPECT_EQ(MSReadLocalBDA(bda), 0);
  BD_NAME name = {};
  EXPECT_EQ(MSReadLocalDeviceName(name), ERROR_NO_MORE_ITEMS);
  const BYTE* dc = MSReadDeviceClass();
  EXPECT_EQ(dc[0], 0x12);
  EXPECT_EQ(MSGetDeviceMfgId(), 0);
  EXPECT_EQ(MSGetDriverHandle(), INVALID_HANDLE_VALUE);
  tDEV_VER_INFO version{};
  EXPECT_EQ(MSGetLocalDeviceVersionInfo(&version), 0);
}

TEST_F(MsRadioTest, ALongLocalNameIsCutAndTerminated) {
  // A name of 248 characters leaves no room for the terminator, so the last character is dropped:
  // 247 remain, and the zero takes the final place.
  m_world->UpdateRadio([](sim::LocalRadio& r) { r.name = std::string(248, 'n'); });
  BD_NAME name;
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(MSReadLocalDeviceName(name), ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name)), std::string(247, 'n'));
}

TEST_F(MsRadioTest, VersionsAreMappedAndTheRemoteFormLeavesTheHciFieldsAlone) {
  tDEV_VER_INFO local{};
  ASSERT_EQ(MSGetLocalDeviceVersionInfo(&local), 1);
  EXPECT_EQ(local.hci_version, 8);
  EXPECT_EQ(local.hci_revision, 0x0100);
  EXPECT_EQ(local.lmp_version, 8);
  EXPECT_EQ(local.lmp_subversion, 0x0220);
  EXPECT_EQ(local.manufacturer, 0x0123);
  m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) {
    d.version.lmpVersion = 7;
    d.version.lmpSubversion = 0x4321;
    d.version.manufacturer = 0x001D;
  });
  // 0xAA and 0xBBBB mark the two HCI fields. A remote query fills only the LMP fields and the
  // manufacturer, so the markers must survive it.
  tDEV_VER_INFO remote{0xAA, 0xBBBB, 0, 0, 0};
  ASSERT_EQ(MSGetRemoteDeviceVersionInfo(kPhoneBda, &remote), 1);
  EXPECT_EQ(remote.hci_version, 0xAA);
  EXPECT_EQ(remote.hci_revision, 0xBBBB);
  EXPECT_EQ(remote.lmp_version, 7);
  EXPECT_EQ(remote.lmp_subversion, 0x4321);
  EXPECT_EQ(remote.manufacturer, 0x001D);
  EXPECT_EQ(MSGetRemoteDeviceVersionInfo(kUnknownBda, &remote), 0);
  EXPECT_EQ(MSGetRemoteDeviceVersionInfo(kPhoneBda, nullptr), 0);
  EXPECT_EQ(MSGetLocalDeviceVersionInfo(nullptr), 0);
}

TEST_F(MsRadioTest, ARefusedModeChangeIsAFailureNotASuccess) {
  EXPECT_EQ(MS_SetDiscoverability(1, 0x12, 0x800), BTM_SUCCESS);
  EXPECT_EQ(MS_ReadDiscoverability(nullptr, nullptr), BTM_DISCOVERABLE_MODE);
  // The faults are set only after discoverability is on, so the refused calls have a state to
  // leave unchanged, and the reads below can show that it was.
  m_world->SetFault("bluetooth.enableDiscovery.refuse", true);
  m_world->SetFault("bluetooth.enableIncomingConnections.refuse", true);
  EXPECT_EQ(MS_SetDiscoverability(0, 0, 0), BTM_ERR_PROCESSING);
  EXPECT_EQ(MS_SetConnectability(0, 0, 0), BTM_ERR_PROCESSING);
  EXPECT_EQ(MS_ReadDiscoverability(nullptr, nullptr), BTM_DISCOVERABLE_MODE);
  EXPECT_EQ(MS_ReadConnectability(nullptr, nullptr), BTM_CONNECTABLE_MODE);
  // Only the connectability fault is lifted. Switching connectability off then ends
  // discoverability too, although a direct request to end it would still be refused.
  m_world->ClearFault("bluetooth.enableIncomingConnections.refuse");
  EXPECT_EQ(MS_SetConnectability(0, 0, 0), BTM_SUCCESS);
  EXPECT_EQ(MS_ReadConnectability(nullptr, nullptr), 0);
  EXPECT_EQ(MS_ReadDiscoverability(nullptr, nullptr), 0);
}

TEST_F(MsRadioTest, TheDriverHandleIsTheCallersRadioHandle) {
  HANDLE radio = MSGetDriverHandle();
  ASSERT_NE(radio, INVALID_HANDLE_VALUE);
  BLUETOOTH_RADIO_INFO info{};
  info.dwSize = sizeof info;
  EXPECT_EQ(BluetoothGetRadioInfo(radio, &info), ERROR_SUCCESS);
  // The handle is the caller's own, so closing it here must succeed; it would fail if the adapter
  // had already closed it.
  EXPECT_TRUE(CloseHandle(radio));
  HANDLE h = nullptr;
  HBLUETOOTH_RADIO_FIND find = MSBluetoothFindFirstRadio(&h);
  ASSERT_NE(find, nullptr);
  // Closing the search does not close the radio handle that it returned, so the two must be
  // released separately.
  MsBluetoothFindRadioClose(find);
  EXPECT_TRUE(CloseHandle(h));
}

// Collect is a plain function without a context argument, so it finds its list through this
// pointer. The pointer must be set before Collect is installed, and Collect removed before the
// list is destroyed.
std::vector<std::string>* g_traced = nullptr;
void Collect(LPCSTR line) { g_traced->push_back(line); }

TEST_F(MsRadioTest, NotLoadedSearchesAreTracedThroughTheTraceFunction) {
  std::vector<std::string> traced;
  g_traced = &traced;
  sim::PlatformSwitches none;
  none.bthpropsLibrary = none.irpropsLibrary = false;
  Install(none);
  HANDLE h = nullptr;
  EXPECT_EQ(MSBluetoothFindFirstRadio(&h), nullptr);  // no trace function yet: nothing traced
  MsSetTraceFunc(&Collect);
  EXPECT_EQ(MSBluetoothFindFirstRadio(&h), nullptr);
  // Even when not loaded, the search writes its output, replacing the null set above.
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  MsBluetoothFindRadioClose(nullptr);
  MsSetTraceFunc(nullptr);
  EXPECT_EQ(traced, (std::vector<std::string>{"***** MSBluetoothFindFirstRadio: stack is not loaded",
                                              "***** MsBluetoothFindRadioClose: stack is not loaded"}));
}

TEST_F(MsRadioTest, TheSignalStrengthIsTheDriversByteZeroExtended) {
  m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.rssi = -70; });
  DWORD rssi = 0xFFFFFFFF;
  ASSERT_EQ(MSGetRssi(kPhoneBda, &rssi), 1);
  // As a byte, -70 is 256 - 70 = 186, or 0xBA. The result must be 0x000000BA, not the
  // sign-extended 0xFFFFFFBA; starting from all ones also shows that the upper bytes are written.
  EXPECT_EQ(rssi, static_cast<DWORD>(static_cast<BYTE>(-70)));
  EXPECT_EQ(MSGetRssi(kPhoneBda, nullptr), 1);
  // The headset starts out paired but not connected, and the query fails for it.
  EXPECT_EQ(MSGetRssi(kHeadsetBda, &rssi), 0);
}

}  // namespace
}  // namespace zel::stack::testing
