// ZELConfig's HID role towards a television that acts as HID host, the HID state callback's
// channel hand-over and its freedom to uninitialise other instances, and the voice-recognition
// members with ZELVRHelper.
#include <algorithm>
#include <atomic>

#include "api/zel_config_state.h"
#include "config/device_address.h"
#include "orvapiM/zel_vr_helper.h"
#include "platform/debug/debug_output.h"
#include "platform/window/key_state.h"
#include "platform/window/keyboard_hook.h"
#include "sim/hid_host.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;
constexpr sim::Address kTv = 0x025A11C0A001;

class HidRoleTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    sim::RemoteDevice tv;
    tv.address = kTv;
    tv.name = "Living room TV";
    tv.classOfDevice = 0x08043C;
    tv.paired = tv.remembered = true;
    ASSERT_TRUE(m_world->AddDevice(tv));
    SaveDeviceRecord(kTv, "Living room TV");
    SaveDeviceRecord(kPhone, "Mira's phone");
    sim::TheHidHostLog().Clear();
  }
  std::unique_ptr<ZELConfig> Armed(sim::Address address) {
    auto config = std::make_unique<ZELConfig>(address);
    EXPECT_EQ(config->Initialize(), CONFIG_SUCCESS);
    config->SetCallbacks(nullptr, UserData(), nullptr, UserData());
    return config;
  }
  // The HID callbacks' flags as they arrive.
  struct HidEvents {
    std::mutex lock;
    std::vector<bool> seen;
    _OnHidConnectDisconnectCallback Callback() {
      return [this](bool connected, const UserData&) {
        std::lock_guard<std::mutex> hold(lock);
        seen.push_back(connected);
      };
    }
    std::vector<bool> Seen() {
      std::lock_guard<std::mutex> hold(lock);
      return seen;
    }
  };
  static std::vector<std::vector<std::uint8_t>> Reports() {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& r : sim::TheHidHostLog().Reports()) out.push_back(r.bytes);
    return out;
  }
};

TEST_F(HidRoleTest, TypedKeysReachTheConnectedHostOnItsChannel) {
  HidEvents events;  // outlives the instance that raises it
  auto tv = Armed(kTv);
  tv->SetOnHidDeviceConnectDisconnectCallback(events.Callback(), UserData());
  EXPECT_FALSE(tv->ConnectHid());  // no HID object yet
  tv->HidInitialize();
  ASSERT_TRUE(tv->ConnectHid());
  ASSERT_TRUE(WaitUntil([&] { return events.Seen() == std::vector<bool>{true}; }));
  EXPECT_TRUE(tv->ConnectHid());
  EXPECT_TRUE(Traced("Already connected"));
  EXPECT_TRUE(tv->IsHidServiceConnected(false));
  EXPECT_TRUE(tv->IsHidServiceConnected(true));

  tv->SendChar('A', false, true);
  EXPECT_TRUE(tv->SendWindowsKey(true, 0, false));
  EXPECT_FALSE(tv->SendWindowsKey(true, 0x07, true));  // unmapped: nothing sent, and said so
  tv->SendMouse(0, 3, 4, 0);
  const std::vector<std::vector<std::uint8_t>> expected = {{0xA1, 0x01, 0x02, 0, 0x04, 0, 0, 0, 0, 0},
                                                           {0xA1, 0x01, 0x02, 0, 0x00, 0, 0, 0, 0, 0},
                                                           {0xA1, 0x01, 0x08, 0, 0x00, 0, 0, 0, 0, 0},
                                                           {0xA1, 0x02, 0, 3, 4, 0}};
  EXPECT_EQ(Reports(), expected);
  for (const auto& r : sim::TheHidHostLog().Reports()) EXPECT_EQ(m_server->HidHostOfChannel(r.channel), kTv);

  tv->DisconnectHid();
  ASSERT_TRUE(WaitUntil([&] { return events.Seen() == std::vector<bool>{true, false}; }));
  EXPECT_FALSE(tv->IsHidServiceConnected(false));
  tv->SendChar('B', false, false);
  EXPECT_FALSE(tv->SendAltKey(true, 'B', true));
  EXPECT_TRUE(Traced("+ZELConfig::NO SendChar"));
  EXPECT_EQ(Reports().size(), expected.size());
  tv->HidUninitialize();
  EXPECT_TRUE(Traced("CZelHidApp::~CZelHidApp"));
}

TEST_F(HidRoleTest, AChannelReportedBeforeTheHidObjectIsHandedToIt) {
  HidEvents events;
  auto connecting = Armed(kTv);
  auto later = Armed(kTv);
  later->SetOnHidDeviceConnectDisconnectCallback(events.Callback(), UserData());
  connecting->HidInitialize();
  ASSERT_TRUE(connecting->ConnectHid());
  ASSERT_TRUE(WaitUntil([&] { return events.Seen() == std::vector<bool>{true}; }));
  later->HidInitialize();
  later->SendChar('1', false, false);
  EXPECT_EQ(Reports().size(), 2u);
  // An event of another device changes nothing here.
  m_server->Fire({.kind = sim::StackEventKind::HidDeviceState, .address = kPhone, .status = 0x81000181});
  m_server->WaitIdle();
  EXPECT_EQ(events.Seen(), std::vector<bool>{true});
  EXPECT_TRUE(Traced("different bda"));
  later->SendChar('1', false, false);
  EXPECT_EQ(Reports().size(), 4u);
}

TEST_F(HidRoleTest, ACallbackMayUninitializeAnotherInstanceWhoseEventIsUnderWay) {
  std::atomic<bool> phoneEventStarted{false}, tvCallbackReady{false}, phoneUninitialized{false};
  auto tv = Armed(kTv);
  auto phone = Armed(kPhone);
  phone->SetOnHidDeviceConnectDisconnectCallback(
      [&](bool, const UserData&) {
        phoneEventStarted = true;
        WaitUntil([&] { return tvCallbackReady.load(); });
      },
      UserData());
  tv->SetOnHidDeviceConnectDisconnectCallback(
      [&](bool, const UserData&) {
        WaitUntil([&] { return phoneEventStarted.load(); });
        tvCallbackReady = true;
        phone->Uninitialize();
        phoneUninitialized = true;
      },
      UserData());
  m_server->Fire({.kind = sim::StackEventKind::HidDeviceState, .address = kPhone, .status = 0, .channel = 5});
  m_server->Fire({.kind = sim::StackEventKind::HidDeviceState, .address = kTv, .status = 0, .channel = 6});
  EXPECT_TRUE(WaitUntil([&] { return phoneUninitialized.load(); }));
  m_server->WaitIdle();
}

TEST_F(HidRoleTest, TheKeyboardHookSendsCombinationsWhileTheRoleIsActive) {
  HidEvents events;
  int ctrlShiftOne = 0;
  auto tv = Armed(kTv);
  tv->SetOnHidDeviceConnectDisconnectCallback(events.Callback(), UserData());
  tv->HidInitialize();
  ASSERT_TRUE(tv->ConnectHid());
  ASSERT_TRUE(WaitUntil([&] { return events.Seen() == std::vector<bool>{true}; }));
  tv->SetCtrlShiftOneCallback([&] { ++ctrlShiftOne; });
  const std::uint32_t previous = ZELConfig::m_dwCurrentInstance.exchange(tv->InstanceIndex());
  EXPECT_TRUE(tv->InstallKeyboardHook());
  EXPECT_TRUE(tv->InstallKeyboardHook());  // the first stays

  // Not active: every key goes on to this machine.
  EXPECT_FALSE(zel::window::InjectKeyboardInput(VK_LWIN, true, false));
  EXPECT_FALSE(zel::window::InjectKeyboardInput(VK_LWIN, false, false));
  EXPECT_TRUE(Reports().empty());

  ZELConfigAccess::State(*tv).m_bHidActive = true;
  using Key = std::vector<std::uint8_t>;
  auto key = [](std::uint8_t modifiers, std::uint8_t usage) { return Key{0xA1, 0x01, modifiers, 0, usage, 0, 0, 0, 0, 0}; };
  EXPECT_TRUE(zel::window::InjectKeyboardInput(VK_LWIN, true, false));
  EXPECT_TRUE(zel::window::InjectKeyboardInput('D', true, false));
  EXPECT_TRUE(zel::window::InjectKeyboardInput('D', false, false));
  EXPECT_TRUE(zel::window::InjectKeyboardInput(VK_LWIN, false, false));  // the combination released it
  EXPECT_FALSE(zel::window::InjectKeyboardInput('D', true, false));      // a plain key is this machine's
  EXPECT_FALSE(zel::window::InjectKeyboardInput(VK_LCONTROL, true, false));
  EXPECT_FALSE(zel::window::InjectKeyboardInput(VK_RSHIFT, true, false));
  EXPECT_TRUE(zel::window::InjectKeyboardInput('1', true, false));
  EXPECT_EQ(ctrlShiftOne, 1);
  EXPECT_TRUE(Traced("Windows key combination Ctrl-Shift-1 down"));
  EXPECT_EQ(Reports(), (std::vector<Key>{key(0x08, 0), key(0x08, 0x07), key(0, 0), key(0, 0)}));

  tv->UninstallKeyboardHook();
  EXPECT_FALSE(zel::window::InjectKeyboardInput(VK_LWIN, true, false));
  EXPECT_EQ(Reports().size(), 4u);
  zel::window::ReleaseAllKeys();
  ZELConfig::m_dwCurrentInstance = previous;
}

TEST_F(HidRoleTest, DisposeReleasesTheHidObjectAndKeyboardSimulation) {
  auto tv = Armed(kTv);
  tv->HidInitialize();
  ASSERT_TRUE(tv->SetAsKeyboard());
  EXPECT_TRUE(m_world->Radio()->keyboardSimulation);
  tv->Uninitialize();
  tv->Dispose();
  EXPECT_FALSE(m_world->Radio()->keyboardSimulation);
  EXPECT_EQ(ZELConfigAccess::State(*tv).m_pHidApp, nullptr);
  config_test::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\BTConfig\\General", u"EnableHIDDevice", 0);
  EXPECT_FALSE(tv->IsHidDeviceAllowed());
}

class VoiceRecognitionTest : public HidRoleTest {};

TEST_F(VoiceRecognitionTest, SwitchingStoresTheValueAndRaisesOneResetCallback) {
  std::atomic<int> resets{0};
  auto phone = Armed(kPhone);
  phone->_onVRResetConfigUserData = 42;
  phone->SetOnVRResetConfigCallback([&](const UserData& userData) {
    if (std::any_cast<int>(userData) == 42) ++resets;
  });
  EXPECT_FALSE(phone->IsVRSkypeIntegrationEnabled());
  ASSERT_TRUE(phone->EnableVRSkypeIntegration());
  EXPECT_TRUE(phone->IsVRSkypeIntegrationEnabled());
  ASSERT_TRUE(WaitUntil([&] { return resets == 1; }));
  m_server->Fire({.kind = sim::StackEventKind::ConfigReset});
  m_server->WaitIdle();
  EXPECT_EQ(resets, 1);  // the callback was cleared after the first
  ASSERT_TRUE(phone->DisableVRSkypeIntegration());
  EXPECT_FALSE(phone->IsVRSkypeIntegrationEnabled());
  EXPECT_TRUE(WaitUntil([&] { return resets == 2; }));
  EXPECT_EQ(m_server->Calls(sim::StackOp::BtmResetConfiguration).size(), 2u);
}

TEST_F(VoiceRecognitionTest, HelperWithTheServerDownIsInitializedButAsksNothing) {
  zel::debug::ScopedCapture debugger;
  m_server->GoDown();
  ZELVRHelper helper;
  EXPECT_EQ(helper.Initialize(nullptr, UserData()), ZEL_VR_ERRORCONNECTINGTOSERVER);
  EXPECT_EQ(helper.m_dwExtendedError, static_cast<std::uint32_t>(ORV_SERVER_NOT_RUNNING));
  EXPECT_EQ(helper.PerformVROperation(ZEL_VR_TRAIN), ZEL_VR_SUCCESS);
  EXPECT_EQ(helper.m_dwExtendedError, static_cast<std::uint32_t>(ORV_ERROR_NOT_CONNECTED));
  EXPECT_EQ(helper.Uninitialize(), ZEL_VR_SUCCESS);
  EXPECT_EQ(helper.PerformVROperation(ZEL_VR_BACK), ZEL_VR_SUCCESS);  // no SDK object: nothing asked
  m_server->Resume();
  const auto lines = debugger.Lines();
  for (const char* line : {"+ZELVRHelper::ZELVRHelper()\n", "-ZELVRHelper::ZELVRHelper()\n",
                           "+ZELVRHelper::Initialize\n", "-ZELVRHelper::PerformVROperation\n"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST_F(VoiceRecognitionTest, StatusChangesReachTheCallbackUntilTheHelperGoes) {
  struct Status {
    std::int32_t status;
    std::u16string text;
  };
  std::mutex lock;
  std::vector<Status> seen;
  {
    ZELVRHelper helper;
    ASSERT_EQ(helper.Initialize(
                  [&](std::int32_t status, const std::u16string& text, const UserData&) {
                    std::lock_guard<std::mutex> hold(lock);
                    seen.push_back({status, text});
                  },
                  UserData()),
              ZEL_VR_SUCCESS);
    EXPECT_EQ(helper.PerformVROperation(ZEL_VR_CANCEL), ZEL_VR_SUCCESS);
    EXPECT_EQ(m_server->Calls(sim::StackOp::PerformVROperation).back().Number("operation"), 2u);
    m_server->Fire({.kind = sim::StackEventKind::VrStatus, .status = 3, .text = u"say a name"});
    m_server->Fire({.kind = sim::StackEventKind::VrStatus, .status = 4});
    m_server->WaitIdle();
    EXPECT_EQ(ListeningSessions(), 1u);
  }  // destroyed without Uninitialize
  EXPECT_EQ(ListeningSessions(), 0u);
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, 3);
  EXPECT_EQ(seen[0].text, u"say a name");
  EXPECT_EQ(seen[1].text, u"");
}

}  // namespace
}  // namespace api_test
