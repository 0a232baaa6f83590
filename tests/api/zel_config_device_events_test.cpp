// One broadcast reaches each affected instance once, whatever the number of instances and
// windows: a table of the package's device messages over three instances, two of them for the
// same device.
#include "api/device_window.h"
#include "platform/window/injection.h"
#include "platform/window/message_queue.h"
#include "platform/text/format.h"
#include "platform/window/window.h"
#include "tests/api/api_test_world.h"

namespace api_test {
namespace {

using namespace orvapiM;

// The counters are atomic, so a callback may add from another thread while the test reads.
// Snapshot loads them one after another in the order paired, pre-paired, device changes, which is
// the order of the expected triples in the case table.
struct Counts {
  std::atomic<int> paired{0};
  std::atomic<int> prePaired{0};
  std::atomic<int> deviceChanges{0};
  std::array<int, 3> Snapshot() const { return {paired.load(), prePaired.load(), deviceChanges.load()}; }
};

class DeviceEventsTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    SaveDeviceRecord(kPhone, "phone");
    SaveDeviceRecord(kHeadset, "headset");
    // Instances 0 and 1 share the phone, so a message about it must raise both, while the
    // headset's instance shows whether the address was compared at all.
    const sim::Address addresses[3] = {kPhone, kPhone, kHeadset};
    for (int i = 0; i < 3; ++i) {
      m_configs[i] = std::make_unique<ZELConfig>(addresses[i]);
      ASSERT_EQ(m_configs[i]->Initialize(), CONFIG_SUCCESS);
      // The callbacks keep this reference, so the counters must outlive the instance. They are
      // fixture members, and TearDown resets the instances before the fixture is destroyed.
      Counts& c = m_counts[i];
      m_configs[i]->SetCallbacks(
          m_status[i].Callback(), UserData(i), [&c](const UserData&) { ++c.deviceChanges; }, UserData());
      m_configs[i]->SetOnDevicePairedCallback([&c] { ++c.paired; });
      m_configs[i]->SetOnDevicePrePairedCallback([&c] { ++c.prePaired; });
    }
  }
  void TearDown() override {
    for (auto& config : m_configs) config.reset();
    ApiTest::TearDown();
  }
  // Packs the last three address bytes into WPARAM and the first three into LPARAM, highest byte
  // first. Bytes 02 5A 11 C0 10 01 give WPARAM 0xC01001 and LPARAM 0x025A11.
  static std::pair<WPARAM, LPARAM> Parameters(sim::Address address) {
    const Bda b = ToBda(address);
    return {(WPARAM{b[3]} << 16) | (WPARAM{b[4]} << 8) | b[5], (LPARAM{b[0]} << 16) | (LPARAM{b[1]} << 8) | b[2]};
  }

  std::unique_ptr<ZELConfig> m_configs[3];
  Counts m_counts[3];
  StatusRecorder m_status[3];
};

TEST_F(DeviceEventsTest, EachBroadcastRaisesEachAffectedCallbackOnce) {
  struct Case {
    const char16_t* message;
    std::optional<sim::Address> address;
    // Per instance (phone, phone, headset): paired, pre-paired, device changes.
    std::array<std::array<int, 3>, 3> counts;
  };
  // The paired messages are matched by address, so without one they raise nothing. The device-off
  // and stack messages count as a change on all three instances, even when the address belongs to
  // none of them.
  const Case cases[] = {
      {u"WM_Zel_UpdateDevices", kPhone, {{{1, 0, 0}, {1, 0, 0}, {0, 0, 0}}}},
      {u"WM_Zel_UpdateDevices", std::nullopt, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}},
      {u"WM_Zel_DevicePaired", kHeadset, {{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}}},
      {u"WM_Device_Off", kStranger, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}},
      {u"WM_Stackserver_Down", kPhone, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}},
      {u"WM_Stackserver_Resume", std::nullopt, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}},
      {u"WM_Zel_Connect_Hid", kHeadset, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    std::array<std::array<int, 3>, 3> before;
    // The counters run on through all cases, so each row is checked as a difference from this
    // snapshot. Nothing waits after the broadcast: the callbacks must have run by the time it
    // returns.
    for (int i = 0; i < 3; ++i) before[i] = m_counts[i].Snapshot();
    const auto parameters = c.address ? Parameters(*c.address) : std::pair<WPARAM, LPARAM>{0, 0};
    // Every device window hears the broadcast (and the library's other windows do too).
    EXPECT_GE(zel::window::InjectBroadcast(RegisterWindowMessageW(c.message), parameters.first, parameters.second), 3);
    for (int i = 0; i < 3; ++i) {
      const std::array<int, 3> now = m_counts[i].Snapshot();
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(now[k] - before[i][k], c.counts[i][k])
            << zel::text::FormatA("%S", c.message) << " instance " << i << " counter " << k;
    }
  }
}

TEST_F(DeviceEventsTest, AnInstanceShuttingDownIsNotCalledBack) {
  // Instance 1 has the same address as instance 0. The count of 1 on instance 0 therefore proves
  // that the broadcast matched, and only the shutdown explains the 0 on instance 1.
  m_configs[1]->Uninitialize();
  zel::window::InjectBroadcast(RegisterWindowMessageW(u"WM_Zel_UpdateDevices"), Parameters(kPhone).first,
                               Parameters(kPhone).second);
  EXPECT_EQ(m_counts[0].paired.load(), 1);
  EXPECT_EQ(m_counts[1].paired.load(), 0);
  // Called directly, the member only traces.
  m_configs[1]->OnDevicePairedCallback();
  m_configs[1]->OnDevicePrePairedCallback();
  EXPECT_EQ(m_counts[1].Snapshot(), (std::array<int, 3>{0, 0, 0}));
  EXPECT_TRUE(Traced("+ZELConfig m_fShutdown"));
}

TEST_F(DeviceEventsTest, APowerEventOtherThanResumeChangesNothingAndAnswersOne) {
  // This finds one window of the class, whichever instance owns it, so the check below covers the
  // status recorders of all three.
  const HWND window = FindWindowW(ZEL_DEVICE_WINDOW_CLASS, nullptr);
  ASSERT_NE(window, nullptr);
  for (WPARAM event : {WPARAM{PBT_APMSUSPEND}, WPARAM{10}, WPARAM{0}})
    EXPECT_EQ(SendMessageW(window, WM_POWERBROADCAST, event, 0), 1);
  for (const StatusRecorder& status : m_status) EXPECT_EQ(status.Count(), 0u);
  // Resume reaches each instance once, through the status callback and not the device-change one.
  // The user data is the index given in SetUp, so a mix-up between the two phone instances would
  // show.
  zel::window::InjectBroadcast(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(m_status[i].Count(), 1u);
    EXPECT_EQ(m_status[i].Calls()[0].userData, i);
    EXPECT_EQ(m_status[i].Calls()[0].bda, i < 2 ? kPhone : kHeadset);
    EXPECT_EQ(m_counts[i].deviceChanges.load(), 0);
  }
}

}  // namespace
}  // namespace api_test
