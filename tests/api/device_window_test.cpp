// The device window: the package's device messages, device-interface removal, power events
// and the stack adapter's pairing changes reach each instance once, however many windows hear
// them.
#include "api/device_window.h"

#include <cstring>

#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/bth_records.h"
#include "platform/window/injection.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "tests/api/api_test_world.h"

namespace api_test {
namespace {

using namespace orvapiM;

// The counters are atomic so that a callback may raise them on one thread while the test reads
// them on another.
struct Counts {
  std::atomic<int> paired{0};
  std::atomic<int> prePaired{0};
  std::atomic<int> deviceChanges{0};
};

// Two live instances, one for the phone and one for the headset, share the messages. This lets the
// tests tell a call meant for one device from a call meant for both, and a single call from a
// repeated one.
class DeviceWindowTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    SaveDeviceRecord(kPhone, "phone");
    SaveDeviceRecord(kHeadset, "headset");
    m_phone = Make(kPhone, m_phoneCounts, m_phoneStatus);
    m_headset = Make(kHeadset, m_headsetCounts, m_headsetStatus);
  }
  void TearDown() override {
    // The instances go first, while the counters and recorders their callbacks refer to still
    // exist and the base fixture is still up. Declaring them last among the members gives the same
    // order on destruction.
    m_phone.reset();
    m_headset.reset();
    ApiTest::TearDown();
  }
  static std::unique_ptr<ZELConfig> Make(sim::Address address, Counts& counts, StatusRecorder& status) {
    auto config = std::make_unique<ZELConfig>(address);
    // This is an EXPECT because a fatal assertion can only stand in a function that returns
    // nothing.
    EXPECT_EQ(config->Initialize(), CONFIG_SUCCESS);
    config->SetCallbacks(
        status.Callback(), UserData(1), [&counts](const UserData&) { ++counts.deviceChanges; }, UserData());
    config->SetOnDevicePairedCallback([&counts] { ++counts.paired; });
    config->SetOnDevicePrePairedCallback([&counts] { ++counts.prePaired; });
    return config;
  }
  // The address in the device messages' two parameters.
  static std::pair<WPARAM, LPARAM> Parameters(sim::Address address) {
    // The last three bytes go into the first parameter and the first three into the second, the
    // highest byte first. For 02 5A 11 C0 10 01 the pair is 0xC01001 and 0x025A11.
    const Bda b = ToBda(address);
    return {(WPARAM{b[3]} << 16) | (WPARAM{b[4]} << 8) | b[5], (LPARAM{b[0]} << 16) | (LPARAM{b[1]} << 8) | b[2]};
  }
  static int Broadcast(const char16_t* name, std::pair<WPARAM, LPARAM> parameters = {0, 0}) {
    // Registering a name again gives the same message number, so the test and the windows agree on
    // it by name alone. Parameters left at zero stand for a message without an address.
    return zel::window::InjectBroadcast(RegisterWindowMessageW(name), parameters.first, parameters.second);
  }
  int TraceCount(const std::string& line) const {
    int n = 0;
    // Only the end of a line is compared, so whatever the trace puts in front of the text does not
    // matter.
    for (const std::string& l : TraceLines()) n += l.ends_with(line) ? 1 : 0;
    return n;
  }

  Counts m_phoneCounts, m_headsetCounts;
  StatusRecorder m_phoneStatus, m_headsetStatus;
  std::unique_ptr<ZELConfig> m_phone, m_headset;
};

TEST_F(DeviceWindowTest, AMessageAddressCarriesThreeBytesInEachParameter) {
  BYTE bda[6] = {};
  const auto [wParam, lParam] = Parameters(kPhone);
  ASSERT_TRUE(DeviceMessageAddress(wParam, lParam, bda));
  EXPECT_EQ(std::memcmp(bda, ToBda(kPhone).data(), 6), 0);
  // Zero in either parameter means that there is no address, even when the other one holds its
  // three bytes.
  EXPECT_FALSE(DeviceMessageAddress(0, lParam, bda));
  EXPECT_FALSE(DeviceMessageAddress(wParam, 0, bda));
}

TEST_F(DeviceWindowTest, AnUpdateWithoutAnAddressIsTracedForEveryInstanceAndCallsNothing) {
  Broadcast(u"WM_Zel_UpdateDevices");
  // One trace for each of the two instances, although no callback follows.
  EXPECT_EQ(TraceCount("WndProc::Received WM_UPDATE_DEVICE"), 2);
  EXPECT_EQ(m_phoneCounts.paired.load() + m_headsetCounts.paired.load(), 0);
}

TEST_F(DeviceWindowTest, DeviceMessagesWithAnAddressReachOnlyThatDevicesInstanceOnce) {
  // The update message raises the paired callback, while the message named for pairing raises the
  // pre-paired one. Each goes to a different device here, so a mix-up of message or of address
  // would show in the four counts.
  Broadcast(u"WM_Zel_UpdateDevices", Parameters(kPhone));
  Broadcast(u"WM_Zel_DevicePaired", Parameters(kHeadset));
  EXPECT_EQ(m_phoneCounts.paired.load(), 1);
  EXPECT_EQ(m_headsetCounts.paired.load(), 0);
  EXPECT_EQ(m_headsetCounts.prePaired.load(), 1);
  EXPECT_EQ(m_phoneCounts.prePaired.load(), 0);
  EXPECT_EQ(TraceCount("WndProc::BDAddrs Match, Calling OnDevicePairedCallback"), 1);
  EXPECT_EQ(TraceCount("WndProc::BDAddrs Match, Calling OnDevicePrePaired"), 1);
}

TEST_F(DeviceWindowTest, DeviceOffDisconnectsTheHidRoleAndNotifiesEveryInstance) {
  // The address belongs to neither instance, which shows that this message does not select by
  // address.
  Broadcast(u"WM_Device_Off", Parameters(kStranger));
  EXPECT_EQ(m_phoneCounts.deviceChanges.load(), 1);
  EXPECT_EQ(m_headsetCounts.deviceChanges.load(), 1);
  EXPECT_EQ(TraceCount("WndProc::WM_ZEL_DEVICE_OFF, Calling DisconnectHid"), 2);
}

TEST_F(DeviceWindowTest, OnlyResumePowerEventsRefreshAndRaiseTheStatus) {
  const HWND window = FindWindowW(ZEL_DEVICE_WINDOW_CLASS, nullptr);
  ASSERT_NE(window, nullptr);
  // The suspend event is sent straight to one window to get its result. It is answered with 1 but
  // raises no status.
  EXPECT_EQ(SendMessageW(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 1);
  EXPECT_EQ(m_phoneStatus.Count() + m_headsetStatus.Count(), 0u);
  // Two resume events give each instance two status calls, one for each event.
  for (WPARAM event : {PBT_APMRESUMESUSPEND, PBT_APMRESUMEAUTOMATIC})
    zel::window::InjectBroadcast(WM_POWERBROADCAST, event, 0);
  EXPECT_EQ(m_phoneStatus.Count(), 2u);
  EXPECT_EQ(m_headsetStatus.Count(), 2u);
}

TEST_F(DeviceWindowTest, RemovalOfTheRadioInterfaceNotifiesEveryInstanceOnce) {
  // The injection reports 2, yet each instance's count goes up by only one.
  EXPECT_EQ(zel::window::InjectDeviceChange(DBT_DEVICEREMOVECOMPLETE, GUID_BTHPORT_DEVICE_INTERFACE, u"\\\\?\\radio"),
            2);
  EXPECT_EQ(m_phoneCounts.deviceChanges.load(), 1);
  EXPECT_EQ(m_headsetCounts.deviceChanges.load(), 1);
  const GUID other = {0x12345678, 0, 0, {}};
  // An interface of another class leaves the count at the 1 it had from the radio.
  zel::window::InjectDeviceChange(DBT_DEVICEREMOVECOMPLETE, other, u"\\\\?\\other");
  EXPECT_EQ(m_phoneCounts.deviceChanges.load(), 1);
}

TEST_F(DeviceWindowTest, ADeviceThatIsNoLongerPairedNotifiesItsInstance) {
  BTH_RADIO_IN_RANGE event{};
  event.deviceInfo.flags = BDIF_ADDRESS | BDIF_PERSONAL;
  event.deviceInfo.address = kHeadset;
  // The device was paired before and is not paired now. It is this difference between the two sets
  // of flags that counts as a loss.
  event.previousDeviceFlags = BDIF_ADDRESS | BDIF_PERSONAL | BDIF_PAIRED;
  zel::bluetooth::SendRadioEvent(GUID_BLUETOOTH_RADIO_IN_RANGE, {reinterpret_cast<const BYTE*>(&event), sizeof event});
  EXPECT_EQ(m_headsetCounts.deviceChanges.load(), 1);
  EXPECT_EQ(m_phoneCounts.deviceChanges.load(), 0);
  // Becoming paired is no loss: nothing is notified.
  std::swap(event.deviceInfo.flags, event.previousDeviceFlags);
  // After the swap the flags tell of a device that has just become paired, so the headset's count
  // stays at 1.
  zel::bluetooth::SendRadioEvent(GUID_BLUETOOTH_RADIO_IN_RANGE, {reinterpret_cast<const BYTE*>(&event), sizeof event});
  EXPECT_EQ(m_headsetCounts.deviceChanges.load(), 1);
}

}  // namespace
}  // namespace api_test
