// The stack server going down and coming back: the registered messages reach the device and
// gadget windows, the stack-down event is signalled, and the instance works on afterwards.
#include "core/stack_down_event.h"
#include "platform/kernel/sync.h"
#include "platform/window/injection.h"
#include "platform/window/message_queue.h"
#include "tests/api/api_test_world.h"

namespace api_test {
namespace {

using namespace orvapiM;

// The listeners are plain functions without user data, so their counts are kept in globals. They
// are atomic in case a listener runs on another thread.
std::atomic<int> g_deviceUpdates{0};
std::atomic<int> g_adapterOn{0};
std::atomic<int> g_adapterOff{0};
void OnDeviceUpdate() { ++g_deviceUpdates; }
void OnAdapterUpdate(bool isOn) { ++(isOn ? g_adapterOn : g_adapterOff); }

class StackServerTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // The counters live as long as the process, so each test has to start them at zero again.
    g_deviceUpdates = g_adapterOn = g_adapterOff = 0;
  }
};

TEST_F(StackServerTest, DownAndResumeReachTheWindowsSignalTheEventAndTheInstanceRecovers) {
  SaveDeviceRecord(kPhone, "device");
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  StatusRecorder status;
  std::atomic<int> deviceChanges{0};
  // The user data is 1, so the sum equals the number of calls.
  config.SetCallbacks(
      status.Callback(), UserData(1), [&](const UserData& ud) { deviceChanges += std::any_cast<int>(ud); },
      UserData(1));
  ZELConfig::initializeGadget();
  ZELConfig::registerCallback(OnDeviceUpdate);
  ZELConfig::registerSettingsCallback(OnAdapterUpdate);
  // A timeout of 0 only looks at the event: it exists, but isn't signalled before the server goes
  // down.
  ASSERT_EQ(WaitForSingleObject(StackDownEvent(), 0), WAIT_TIMEOUT);

  m_server->GoDown();
  // The messages are handled while this thread pumps, so the window and listener counts are
  // checked after the pump.
  zel::window::PumpMessages();
  EXPECT_EQ(deviceChanges.load(), 1);
  EXPECT_EQ(WaitForSingleObject(StackDownEvent(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(Traced("WndProc::WM_SERVER_DOWN or WM_SERVER_RESUME or WM_ZEL_DEVICE_OFF"));
  EXPECT_EQ(g_deviceUpdates.load(), 1);
  EXPECT_EQ(g_adapterOff.load(), 1);

  m_server->Resume();
  zel::window::PumpMessages();
  EXPECT_EQ(deviceChanges.load(), 2);
  // One update came from going down and one from resuming. The adapter listener instead tells the
  // two apart through its argument.
  EXPECT_EQ(g_deviceUpdates.load(), 2);
  EXPECT_EQ(g_adapterOn.load(), 1);

  // The SDK object got its connection and callbacks back.
  ASSERT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x1112, true));
  m_server->WaitIdle();
  EXPECT_EQ(config.getAGServiceState(), ZEL_ITEM_STATE_CONNECTED);
  EXPECT_GE(status.Count(), 1u);

  // Registration goes through static members and isn't tied to this instance, so the listeners are
  // taken out by hand.
  ZELConfig::removeCallback(OnDeviceUpdate);
  ZELConfig::removeSettingsCallback(OnAdapterUpdate);
  ZELConfig::unInitializeGadget();
}

TEST_F(StackServerTest, RemovingAListenerTakesTheFirstEqualEntryAndIgnoresUnknownOnes) {
  ZELConfig::initializeGadget();
  ZELConfig::registerCallback(OnDeviceUpdate);
  // The same function is held twice. One removal leaves one entry, so the broadcast counts 1,
  // where removing all equal entries would give 0.
  ZELConfig::registerCallback(OnDeviceUpdate);
  ZELConfig::removeCallback([] {});  // never registered
  ZELConfig::removeCallback(OnDeviceUpdate);
  // Windows gives the same message number for the same name, so this reaches the window that
  // registered it. No pump follows: the listener has run when the call returns.
  zel::window::InjectBroadcast(RegisterWindowMessageW(u"WM_Zel_UpdateDevices"), 0, 0);
  EXPECT_EQ(g_deviceUpdates.load(), 1);
  ZELConfig::removeCallback(OnDeviceUpdate);
  ZELConfig::unInitializeGadget();
}

TEST_F(StackServerTest, TheStackDownEventLivesWhileAnyInstanceDoes) {
  // The event doesn't exist until an instance is constructed.
  EXPECT_EQ(StackDownEvent(), nullptr);
  auto first = std::make_unique<ZELConfig>(kPhone);
  const HANDLE event = StackDownEvent();
  ASSERT_NE(event, nullptr);
  auto second = std::make_unique<ZELConfig>(kHeadset);
  // The second instance shares the handle and doesn't create another.
  EXPECT_EQ(StackDownEvent(), event);
  // Dispose gives up the first instance's share while its object still exists. The event stays
  // until the second goes too.
  first->Dispose();
  EXPECT_EQ(StackDownEvent(), event);
  second.reset();
  EXPECT_EQ(StackDownEvent(), nullptr);
  first.reset();  // disposed already: releases nothing twice
  EXPECT_EQ(StackDownEvent(), nullptr);
}

}  // namespace
}  // namespace api_test
