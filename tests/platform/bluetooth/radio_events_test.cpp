// The radio's device-change events as windows registered for a radio handle receive them from
// the world's changes, and the radio filter driver's signal strength.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/bluetooth/bth_records.h"
#include "platform/bluetooth/radio_filter_driver.h"
#include "platform/file/file_handle.h"
#include "platform/window/injection.h"
#include "tests/platform/window/window_test_support.h"
#include "tests/platform/bluetooth/bluetooth_test_support.h"

namespace zel::bluetooth::testing {
namespace {
using window::testing::MakeWindow;
using window::testing::Recorder;

// One device-change event, with its payload copied out of the message so that it can be checked
// after the message is gone.
struct Event {
  GUID guid;
  std::vector<BYTE> data;
};

// Registers a window for events of one open radio handle. A change in the world reaches that
// window as WM_DEVICECHANGE, the recorder's handler copies it into m_events, and the tests read
// the list straight after making the change.
class RadioEventsTest : public BluetoothPlatformTest {
 protected:
  void SetUp() override {
    BluetoothPlatformTest::SetUp();
    m_recorder.handler = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (msg != WM_DEVICECHANGE || wParam != DBT_CUSTOMEVENT) return std::nullopt;
      const auto* record = reinterpret_cast<const DEV_BROADCAST_HANDLE*>(lParam);
      // The payload begins at dbch_data, which is not the same as the size of the structure,
      // because padding may follow that member. The payload's length is therefore dbch_size less
      // this offset.
      const size_t offset = offsetof(DEV_BROADCAST_HANDLE, dbch_data);
      const BYTE* data = reinterpret_cast<const BYTE*>(record) + offset;
      m_events.push_back({record->dbch_eventguid, std::vector<BYTE>(data, data + record->dbch_size - offset)});
      return TRUE;
    };
    m_window = MakeWindow(&m_recorder);
    m_radio = OpenRadio();
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof filter;
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    // Ties the registration to this radio handle, so closing the handle ends the events even while
    // the registration exists.
    filter.dbch_handle = m_radio;
    m_notification = RegisterDeviceNotificationW(m_window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(m_notification, nullptr);
  }
  // The registration refers to both the window and the radio handle, so it is given up before
  // either of them.
  void TearDown() override {
    UnregisterDeviceNotification(m_notification);
    // Null when a test has already closed the handle itself.
    if (m_radio) CloseHandle(m_radio);
    window::DestroyWindowsOfCurrentThread();
  }
  // Reads a payload as the given record. The bytes are copied because a byte vector promises no
  // alignment for the record, and a payload that is too short fails the check without being read
  // past its end.
  template <class Record>
  Record As(const Event& e) {
    Record r{};
    EXPECT_GE(e.data.size(), sizeof r);
    std::memcpy(&r, e.data.data(), std::min(sizeof r, e.data.size()));
    return r;
  }

  Recorder m_recorder;
  HWND m_window = nullptr;
  HANDLE m_radio = nullptr;
  HDEVNOTIFY m_notification = nullptr;
  std::vector<Event> m_events;
};

TEST_F(RadioEventsTest, ConnectionsArriveAsHciEvents) {
  ASSERT_TRUE(m_world->SetConnected(kHeadset, true));
  ASSERT_TRUE(m_world->SetConnected(kHeadset, false));
  // Must hold before the events are indexed below. One change gives one event, the connection
  // first.
  ASSERT_EQ(m_events.size(), 2u);
  EXPECT_EQ(m_events[0].guid, GUID_BLUETOOTH_HCI_EVENT);
  const auto up = As<BTH_HCI_EVENT_INFO>(m_events[0]);
  EXPECT_EQ(up.bthAddress, kHeadset);
  EXPECT_EQ(up.connectionType, HCI_CONNECTION_TYPE_ACL);
  EXPECT_EQ(up.connected, 1);
  EXPECT_EQ(As<BTH_HCI_EVENT_INFO>(m_events[1]).connected, 0);
}

TEST_F(RadioEventsTest, PairingChangesArriveInRangeWithTheFlagsBeforeAndAfter) {
  ASSERT_TRUE(m_world->CompletePairing(kComputer, true));
  BLUETOOTH_ADDRESS computer{};
  computer.ullLong = kComputer;
  ASSERT_EQ(BluetoothRemoveDevice(&computer), ERROR_SUCCESS);
  ASSERT_EQ(m_events.size(), 2u);
  EXPECT_EQ(m_events[0].guid, GUID_BLUETOOTH_RADIO_IN_RANGE);
  const auto paired = As<BTH_RADIO_IN_RANGE>(m_events[0]);
  // The flags of a device that is known but not paired: address, class and name. Pairing adds
  // BDIF_PAIRED and BDIF_PERSONAL, and removal takes both away, so the second event mirrors the
  // first.
  const ULONG identity = BDIF_ADDRESS | BDIF_COD | BDIF_NAME;
  EXPECT_EQ(paired.previousDeviceFlags, identity);
  EXPECT_EQ(paired.deviceInfo.flags, identity | BDIF_PAIRED | BDIF_PERSONAL);
  EXPECT_EQ(paired.deviceInfo.address, kComputer);
  EXPECT_EQ(paired.deviceInfo.classOfDevice, 0x12010Cu);
  EXPECT_STREQ(paired.deviceInfo.name, "Meeting room PC");
  const auto removed = As<BTH_RADIO_IN_RANGE>(m_events[1]);
  EXPECT_EQ(removed.previousDeviceFlags, identity | BDIF_PAIRED | BDIF_PERSONAL);
  EXPECT_EQ(removed.deviceInfo.flags, identity);
  // A pairing that changes nothing sends nothing.
  m_world->CompletePairing(kComputer, false);
  EXPECT_EQ(m_events.size(), 2u);
}

TEST_F(RadioEventsTest, LowEnergyDevicesCarryTheLowEnergyFlagsAndDevicesThatGoLeaveRange) {
  sim::RemoteDevice tag;
  tag.address = 0x00AA00000010;
  tag.lowEnergy = true;
  // The class is set so that its absence can be seen: the event reports class 0 and no BDIF_COD.
  // With no name given either, just BDIF_ADDRESS is left.
  tag.classOfDevice = 0x000540;
  ASSERT_TRUE(m_world->AddDevice(tag));
  ASSERT_TRUE(m_world->CompletePairing(tag.address, true));
  ASSERT_TRUE(m_world->RemoveDevice(tag.address));
  ASSERT_EQ(m_events.size(), 3u);
  // The device was new to the world, so there are no earlier flags.
  EXPECT_EQ(As<BTH_RADIO_IN_RANGE>(m_events[0]).previousDeviceFlags, 0u);
  EXPECT_EQ(As<BTH_RADIO_IN_RANGE>(m_events[0]).deviceInfo.flags, BDIF_ADDRESS);
  EXPECT_EQ(As<BTH_RADIO_IN_RANGE>(m_events[0]).deviceInfo.classOfDevice, 0u);
  // Pairing a low energy device sets the LE forms of the two flags in place of the classic ones.
  EXPECT_EQ(As<BTH_RADIO_IN_RANGE>(m_events[1]).deviceInfo.flags, BDIF_ADDRESS | BDIF_LE_PAIRED | BDIF_LE_PERSONAL);
  EXPECT_EQ(m_events[2].guid, GUID_BLUETOOTH_RADIO_OUT_OF_RANGE);
  // The out-of-range event carries the bare address and no device record.
  EXPECT_EQ(As<BTH_ADDR>(m_events[2]), tag.address);
}

TEST_F(RadioEventsTest, AClosedRadioHandleHearsNothingAndEventsCanBeSentByHand) {
  const BTH_L2CAP_EVENT_INFO l2cap{kPhone, 0x0019, 1, 0};
  // Sends the given bytes as the payload. The result of 1 fits the fixture's single registration.
  EXPECT_EQ(SendRadioEvent(GUID_BLUETOOTH_L2CAP_EVENT,
                           std::span<const BYTE>(reinterpret_cast<const BYTE*>(&l2cap), sizeof l2cap)),
            1);
  ASSERT_EQ(m_events.size(), 1u);
  EXPECT_EQ(As<BTH_L2CAP_EVENT_INFO>(m_events[0]).psm, 0x0019);
  CloseHandle(m_radio);
  // Keeps TearDown from closing the handle a second time.
  m_radio = nullptr;
  m_world->SetConnected(kHeadset, true);
  EXPECT_EQ(m_events.size(), 1u);
}

TEST_F(RadioEventsTest, AFreshWorldIsHeardAgainAfterTheNextInstallation) {
  ASSERT_TRUE(m_world->Load(sim::DefaultScenario()));
  m_world->Clear();  // drops every listener, the platform's too
  ASSERT_TRUE(m_world->Load(sim::DefaultScenario()));
  // Leaves the headset connected without being heard, so the disconnection after the new
  // installation is a real change and gives exactly one event. The window's own registration is
  // still the one from SetUp.
  m_world->SetConnected(kHeadset, true);
  EXPECT_TRUE(m_events.empty());
  InstallBluetoothPlatform();
  m_world->SetConnected(kHeadset, false);
  EXPECT_EQ(m_events.size(), 1u);
}

class RadioFilterTest : public BluetoothPlatformTest {
 protected:
  // Sends the input to the filter driver and returns the error, or ERROR_SUCCESS. The output size
  // is passed separately from the buffer, so a test can claim a size of 0 while still giving a
  // valid pointer.
  DWORD AskRssi(std::vector<BYTE> input, DWORD outSize, BYTE* rssi) {
    HANDLE device = CreateFileW(ZEL_RADIO_FILTER_DEVICE, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    EXPECT_NE(device, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(device, IOCTL_ZELAMPFL_GET_RSSI, input.data(), static_cast<DWORD>(input.size()),
                                    rssi, outSize, &returned, nullptr);
    // Read before the handle is closed, since closing it may change the last error.
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(device);
    return error;
  }
};

TEST_F(RadioFilterTest, TheSignalStrengthOfAConnectedDeviceIsOneByte) {
  m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.rssi = -42; });
  BYTE rssi = 0;
  // The input is the six address bytes from the highest down: the phone's 0x025A11C01001 is sent
  // as 02 5A 11 C0 10 01.
  ASSERT_EQ(AskRssi({0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01}, 1, &rssi), ERROR_SUCCESS);
  // The signed value comes back as one raw byte: -42 is 256 - 42 = 214, and the caller has to
  // convert it back.
  EXPECT_EQ(rssi, static_cast<BYTE>(-42));
  // The headset is paired but not connected, and pairing alone gives no signal strength. The last
  // two calls go back to the phone's address, one with a byte missing and one with no room for the
  // answer.
  EXPECT_EQ(AskRssi({0x02, 0x5A, 0x11, 0xC0, 0x20, 0x01}, 1, &rssi), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(AskRssi({0x02, 0x5A, 0x11, 0xC0, 0x10}, 1, &rssi), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(AskRssi({0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01}, 0, &rssi), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
}  // namespace zel::bluetooth::testing
