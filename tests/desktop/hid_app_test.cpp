// CZelHidApp against the L2CAP driver stand-in and the radio filter driver: the reports a HID
// host receives for keys and mouse, the write request's bytes, failing and cancelled writes,
// destruction during a pending write, and keyboard simulation.
#include "desktop/hid_app.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/bluetooth/l2cap_driver.h"
#include "platform/file/device_interface.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/sync.h"
#include "platform/registry/test_registry.h"
#include "platform/setupapi/device_nodes.h"
#include "platform/window/key_state.h"
#include "sim/default_scenario.h"
#include "sim/hid_host.h"
#include "sim/stack_server.h"
#include "sim/world.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr sim::Address kTv = 0x025A11C0A001;
constexpr std::uint16_t kHidRole = 0x1124;

// Keeps every write it is given, pending, and lets the test see them and end them.
class KeepingDriver : public zel::file::DeviceHandler {
 public:
  void Start(std::shared_ptr<zel::file::IoRequest> request) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_inputs.push_back(request->Input());
    m_kept.push_back(std::move(request));
    m_changed.notify_all();
  }
  void Cancelled(const zel::file::IoRequest&) override {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_cancelled;
  }
  void WaitForRequests(size_t count) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [&] { return m_inputs.size() >= count; });
  }
  void CompleteAll(DWORD error) {
    std::vector<std::shared_ptr<zel::file::IoRequest>> kept;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      kept.swap(m_kept);
    }
    for (auto& r : kept) r->Complete(error);
  }
  std::vector<Bytes> Inputs() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_inputs;
  }
  int Cancelled() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_cancelled;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Bytes> m_inputs;
  std::vector<std::shared_ptr<zel::file::IoRequest>> m_kept;
  int m_cancelled = 0;
};

class HidAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Scenario scenario = sim::DefaultScenario();
    sim::RemoteDevice tv;
    tv.address = kTv;
    tv.name = "Living room TV";
    tv.classOfDevice = 0x08043C;
    tv.paired = tv.remembered = true;
    scenario.devices.push_back(tv);
    ASSERT_TRUE(m_world->Load(scenario));
    zel::bluetooth::InstallBluetoothPlatform();
    sim::TheHidHostLog().Clear();
    zel::window::ReleaseAllKeys();
    m_server->SetLinkState(kTv, kHidRole, sim::kStackStateConnected);
    for (std::int64_t channel = 1; channel < 64 && m_channel == 0; ++channel)
      if (m_server->HidHostOfChannel(channel) == kTv) m_channel = channel;
    ASSERT_NE(m_channel, 0);
  }
  void TearDown() override {
    zel::window::ReleaseAllKeys();
    CZelHidApp::CloseZelAmpflHandle();
  }

  // The reports the TV received, each as its bytes.
  std::vector<Bytes> Received() const {
    std::vector<Bytes> out;
    for (const auto& r : sim::TheHidHostLog().Reports()) {
      EXPECT_EQ(r.host, kTv);
      EXPECT_EQ(r.channel, m_channel);
      out.push_back(r.bytes);
    }
    return out;
  }
  static Bytes Key(std::uint8_t modifiers, std::uint8_t usage) { return {0xA1, 0x01, modifiers, 0, usage, 0, 0, 0, 0, 0}; }
  std::shared_ptr<KeepingDriver> KeepWrites() {
    auto driver = std::make_shared<KeepingDriver>();
    zel::file::BindDeviceInterfaceClass(zel::setupapi::GuidPathText(GUID_ZELL2CAP), driver);
    return driver;
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  sim::ScopedStackServer m_server;
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
  std::int64_t m_channel = 0;
};

TEST_F(HidAppTest, SendCharSendsAKeyDownAndAKeyUpReport) {
  struct Case {
    const char* why;
    BYTE key;
    bool virtKeys;
    bool needsShift;
    std::vector<int> held;
    std::vector<Bytes> reports;
  };
  const Case cases[] = {
      {"'A' with shift", 0x41, false, true, {}, {Key(0x02, 0x04), Key(0x02, 0x00)}},
      {"the shift key itself", 0x10, true, false, {}, {}},
      {"VK_SEPARATOR keeps its letter usage", 0x6C, false, false, {}, {Key(0, 0x0F), Key(0, 0)}},
      {"NUMPAD1", 0x61, false, false, {}, {Key(0, 0x59), Key(0, 0)}},
      {"Ctrl and Alt held", 0x42, true, false, {VK_LCONTROL, VK_MENU}, {Key(0x05, 0x05), Key(0x05, 0)}},
      {"Shift held and asked for", 0x31, true, true, {VK_RSHIFT}, {Key(0x02, 0x1E), Key(0x02, 0)}},
      {"held keys ignored without virtual keys", 0x30, false, false, {VK_SHIFT}, {Key(0, 0x27), Key(0, 0)}},
      {"F12", 0x7B, false, false, {}, {Key(0, 0x45), Key(0, 0)}},
      {"VOLUME_UP", 0xAF, false, false, {}, {Key(0, 0x80), Key(0, 0)}},
      {"unmapped key", 0x07, false, false, {}, {}},
  };
  CZelHidApp app;
  app.m_channel_handle = m_channel;
  for (const Case& c : cases) {
    sim::TheHidHostLog().Clear();
    for (int vk : c.held) zel::window::SetKeyDown(vk, true);
    app.SendChar(c.key, c.virtKeys, c.needsShift);
    zel::window::ReleaseAllKeys();
    EXPECT_EQ(Received(), c.reports) << c.why;
  }
}

TEST_F(HidAppTest, AltAndWindowsKeysSendOneReportAndRefuseAnUnmappedKey) {
  struct Case {
    const char* why;
    bool windows;
    bool modifierDown;
    BYTE key;
    bool keyDown;
    bool result;
    std::vector<Bytes> reports;
  };
  const Case cases[] = {
      {"Alt with a key", false, true, 0x46, true, true, {Key(0x04, 0x09)}},
      {"Alt released, key ignored", false, false, 0x46, false, true, {Key(0, 0)}},
      {"Windows held, no key", true, true, 0x00, false, true, {Key(0x08, 0)}},
      {"everything released", true, false, 0x00, false, true, {Key(0, 0)}},
      {"Windows with a key", true, true, 0x44, true, true, {Key(0x08, 0x07)}},
      {"Windows with an unmapped key", true, true, 0x07, true, false, {}},
      {"Alt with an unmapped key", false, true, 0x12, true, false, {}},
  };
  CZelHidApp app;
  app.m_channel_handle = m_channel;
  for (const Case& c : cases) {
    sim::TheHidHostLog().Clear();
    const bool sent = c.windows ? app.SendWindowsKey(c.modifierDown, c.key, c.keyDown)
                                : app.SendAltKey(c.modifierDown, c.key, c.keyDown);
    EXPECT_EQ(sent, c.result) << c.why;
    EXPECT_EQ(Received(), c.reports) << c.why;
  }
}

TEST_F(HidAppTest, TheWriteRequestCarriesChannelLengthAndReport) {
  CZelHidApp mouse;
  mouse.m_channel_handle = m_channel;
  mouse.SendMouse(0x01, 0x05, 0xFB, 0x00);
  EXPECT_EQ(Received(), (std::vector<Bytes>{{0xA1, 0x02, 0x01, 0x05, 0xFB, 0x00}}));

  auto driver = KeepWrites();
  CZelHidApp app;
  app.m_channel_handle = 0x0102030405060708;
  std::thread sender([&] { app.SendAltKey(true, 0x41, true); });
  driver->WaitForRequests(1);
  driver->CompleteAll(ERROR_SUCCESS);
  sender.join();
  EXPECT_EQ(driver->Inputs(), (std::vector<Bytes>{{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 10, 0, 0, 0,
                                                   0xA1, 0x01, 0x04, 0x00, 0x04, 0, 0, 0, 0, 0}}));
}

TEST_F(HidAppTest, FailedWritesReportFailureAndCloseTheirEvent) {
  struct Case {
    const char* why;
    std::function<std::int64_t()> arrange;  // before the object opens the driver; the channel
  };
  const Case cases[] = {
      {"no channel: the driver is not asked", [] { return std::int64_t{0}; }},
      {"a closed channel", [] { return std::int64_t{0x7777}; }},
      {"the driver's error",
       [this] {
         m_world->SetFault(std::string(zel::bluetooth::kL2capWriteErrorFault), std::int64_t{ERROR_GEN_FAILURE});
         return m_channel;
       }},
      {"a pending write that fails",
       [this] {
         auto driver = KeepWrites();
         std::thread([driver] {
           driver->WaitForRequests(1);
           driver->CompleteAll(ERROR_GEN_FAILURE);
         }).detach();
         return m_channel;
       }},
  };
  const BYTE report[] = {0xA1, 0x02, 0, 1, 1, 0};
  for (const Case& c : cases) {
    const std::int64_t channel = c.arrange();
    CZelHidApp app;
    app.m_channel_handle = channel;
    const HANDLE before = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(app.SendHidReport(sizeof report, report), 0) << c.why;
    // Handles are numbered in order: the one the send made (if any) is closed again.
    const HANDLE sendEvent = reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(before) + 4);
    EXPECT_EQ(zel::kernel::LookupHandle(sendEvent), nullptr) << c.why;
    CloseHandle(before);
    EXPECT_EQ(sim::TheHidHostLog().Count(), 0u) << c.why;
    m_world->ClearFault(zel::bluetooth::kL2capWriteErrorFault);
    zel::bluetooth::InstallBluetoothPlatform();
  }
}

TEST_F(HidAppTest, WithoutTheDriverEverySendFailsInTheDriverCall) {
  m_world->SetFault(std::string(zel::setupapi::kL2capAbsentFault), true);
  CZelHidApp app;
  app.m_channel_handle = m_channel;
  EXPECT_FALSE(app.SendAltKey(false, 0, false));
  EXPECT_EQ(sim::TheHidHostLog().Count(), 0u);
}

TEST_F(HidAppTest, DestroyingTheObjectEndsAPendingSendOnAnotherThread) {
  auto driver = KeepWrites();
  auto app = std::make_unique<CZelHidApp>();
  app->m_channel_handle = m_channel;
  int result = -1;
  std::thread sender([&] {
    const BYTE report[] = {0xA1, 0x02, 0, 0, 0, 0};
    result = app->SendHidReport(sizeof report, report);
  });
  driver->WaitForRequests(1);
  app.reset();
  sender.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(driver->Cancelled(), 1);
}

TEST_F(HidAppTest, KeyboardSimulationIsOnWhileTheFilterHandleIsOpen) {
  auto simulating = [&] { return m_world->Radio()->keyboardSimulation; };
  EXPECT_TRUE(CZelHidApp::SetBeKeyboard());
  EXPECT_TRUE(CZelHidApp::SetBeKeyboard());  // the handle already open asks again
  EXPECT_TRUE(simulating());
  CZelHidApp::CloseZelAmpflHandle();
  EXPECT_FALSE(simulating());

  ASSERT_TRUE(CZelHidApp::SetBeKeyboard());
  { CZelHidApp destroyed; }  // any HID object's end switches it off
  EXPECT_FALSE(simulating());

  m_world->SetFault("ampfl.simulateKeyboard.error", std::int64_t{ERROR_GEN_FAILURE});
  EXPECT_FALSE(CZelHidApp::SetBeKeyboard());
  EXPECT_FALSE(simulating());
  m_world->ClearFault("ampfl.simulateKeyboard.error");
  EXPECT_TRUE(CZelHidApp::SetBeKeyboard());  // the refused handle was closed: a fresh one opens
}

}  // namespace
