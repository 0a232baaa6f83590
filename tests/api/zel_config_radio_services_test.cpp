// The radio and service members: discoverability over the radio filter device, the radio
// switches, connection statistics and battery, and stopping and starting the services.
#include <cstring>

#include "config/app_service_settings.h"
#include "platform/bluetooth/radio_filter_driver.h"
#include "platform/bluetooth/radio_support_library.h"
#include "platform/file/device.h"
#include "platform/security/token_privileges.h"
#include "stack/sdp_discovery.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

// Stands in for the filter driver to see how it is used: opens and the bytes sent.
class RecordingFilterDevice : public zel::file::DeviceHandler {
 public:
  DWORD Open(DWORD) override {
    // Counts opens, so a test can tell a handle that is kept from one opened anew for each
    // request. Returning 0 lets the open succeed whatever failWith holds.
    ++opens;
    return 0;
  }
  void Start(std::shared_ptr<zel::file::IoRequest> request) override {
    // Code and input are stored before the request completes, so a request that is made to fail is
    // recorded as well.
    codes.push_back(request->ControlCode());
    inputs.push_back(request->Input());
    // The answer echoes the first input byte and pads with two zeros. Empty input gives 0, because
    // indexing an empty vector would be undefined.
    const BYTE answer[3] = {request->Input().empty() ? BYTE{0} : request->Input()[0], 0, 0};
    // A failing request completes with the error and no output bytes, a successful one with all
    // three.
    request->Complete(failWith, failWith == 0 ? std::span<const BYTE>(answer) : std::span<const BYTE>());
  }
  int opens = 0;
  DWORD failWith = 0;
  std::vector<DWORD> codes;
  std::vector<std::vector<BYTE>> inputs;
};

class RadioServicesTest : public ApiTest {
 protected:
  void TearDown() override {
    // Privileges outlive a single ZELConfig, and the first test compares the whole list of enabled
    // ones, so they are cleared before the base fixture is taken down.
    zel::security::ResetPrivileges();
    ApiTest::TearDown();
  }
  // Writes one service under the current user's services key: UUID says which service it is, and
  // Auto is the value that StopServices sets to 0 and StartServices sets back to 1.
  static void AddService(const std::u16string& key, DWORD uuid, DWORD autoStart) {
    const std::u16string path = std::u16string(kServicesKeyPath) + u"\\" + key;
    config_test::SetDword(HKEY_CURRENT_USER, path, u"UUID", uuid);
    config_test::SetDword(HKEY_CURRENT_USER, path, u"Auto", autoStart);
  }
  static DWORD Auto(const std::u16string& key) {
    const std::u16string path = std::u16string(kServicesKeyPath) + u"\\" + key;
    const auto value = config_test::GetValue(HKEY_CURRENT_USER, path, u"Auto");
    // The start value stands for "missing or not four bytes long", so an absent entry can't pass
    // for 0 or 1 in a check.
    DWORD d = 0xFFFFFFFF;
    if (value && value->data.size() == sizeof d) std::memcpy(&d, value->data.data(), sizeof d);
    return d;
  }
  // The count runs from the start of the test, so the checks below compare totals, not the resets
  // of the last call alone.
  size_t Resets() const { return m_server->Calls(sim::StackOp::BtmResetConfiguration).size(); }
  // The device record is saved before Initialize runs. The check is an EXPECT because ASSERT
  // macros return without a value and can't be used in a function that returns one.
  std::unique_ptr<ZELConfig> InitializedPhone() {
    SaveDeviceRecord(kPhone, "Mira's phone");
    auto config = std::make_unique<ZELConfig>(kPhone);
    EXPECT_EQ(config->Initialize(), CONFIG_SUCCESS);
    return config;
  }
};

TEST_F(RadioServicesTest, DiscoverabilitySendsTheScanModeOverOneKeptHandle) {
  auto device = std::make_shared<RecordingFilterDevice>();
  // The recorder takes over the name ZELAMPFL here. The driver is registered again at the end, so
  // later tests don't meet the recorder.
  zel::file::RegisterDevice(u"ZELAMPFL", device);
  ZELConfig config(kPhone);
  EXPECT_TRUE(config.SetDiscoverable(true));
  EXPECT_TRUE(config.SetDiscoverable(false));
  EXPECT_EQ(device->opens, 1);
  EXPECT_EQ(device->codes, (std::vector<DWORD>{0x017A1180, 0x017A1180}));
  // Enabling sends 3 and disabling sends 2. The next test shows the effect on the radio: it stays
  // connectable in both cases, and only discoverability changes.
  EXPECT_EQ(device->inputs, (std::vector<std::vector<BYTE>>{{3}, {2}}));
  EXPECT_TRUE(Traced("ZELConfig::SetDiscoverable() enabled = 1, inbuf=3"));
  // The exact comparison also shows that two calls leave each privilege listed once.
  EXPECT_EQ(zel::security::EnabledPrivileges(),
            (std::vector<std::u16string>{SE_LOAD_DRIVER_NAME, SE_SHUTDOWN_NAME}));
  // The handle is already open, so this failure comes from the request itself. ERROR_GEN_FAILURE
  // is 31, which the trace prints as 0x1f.
  device->failWith = ERROR_GEN_FAILURE;
  EXPECT_FALSE(config.SetDiscoverable(true));
  EXPECT_TRUE(Traced("ZELConfig::SetDiscoverable() - DeviceIoControl () failed: 0x1f"));
  // Closed, the next request opens the device again.
  config.CloseAmpfl();
  device->failWith = 0;
  EXPECT_TRUE(config.SetDiscoverable(true));
  // One open served the first three requests, including the failed one. The second belongs to the
  // request after CloseAmpfl.
  EXPECT_EQ(device->opens, 2);
  zel::bluetooth::RegisterRadioFilterDriver();
}

TEST_F(RadioServicesTest, TheFilterDriverSwitchesTheRadiosDiscoverability) {
  ZELConfig config(kPhone);
  ASSERT_TRUE(config.SetDiscoverable(true));
  EXPECT_TRUE(m_world->Radio()->discoverable);
  EXPECT_TRUE(m_world->Radio()->connectable);
  ASSERT_TRUE(config.SetDiscoverable(false));
  EXPECT_FALSE(m_world->Radio()->discoverable);
  EXPECT_TRUE(m_world->Radio()->connectable);
  // With the power off the request fails, although the same instance has just made two that
  // succeeded.
  m_world->SetRadioPower(false);
  EXPECT_FALSE(config.SetDiscoverable(true));
}

TEST_F(RadioServicesTest, WithoutTheFilterDeviceDiscoverabilityFails) {
  // The assertion makes sure the device was registered until now. The open then fails with
  // ERROR_FILE_NOT_FOUND, the 0x2 in the trace.
  ASSERT_TRUE(zel::file::UnregisterDevice(u"ZELAMPFL"));
  ZELConfig config(kPhone);
  EXPECT_FALSE(config.SetDiscoverable(true));
  EXPECT_TRUE(Traced("ZELConfig::SetDiscoverable() error opening ZelAmpfl: 0x2"));
  zel::bluetooth::RegisterRadioFilterDriver();
}

TEST_F(RadioServicesTest, RadioSwitchAndVersionsWithoutTheSupportLibrary) {
  ZELConfig config(kPhone);
  // No library is installed in this test, so the switch reports failure and the radio stays
  // enabled.
  EXPECT_FALSE(ZELConfig::BluetoothEnableRadio(false));
  EXPECT_TRUE(ZELConfig::IsDeviceEnabled());
  // The arguments are major and minor version, and the answer is a number: 1 for version 1.0, 0
  // for 9.0.
  EXPECT_EQ(ZELConfig::BTIsVersionPresent(1, 0), 1u);
  EXPECT_EQ(ZELConfig::BTIsVersionPresent(9, 0), 0u);
}

TEST_F(RadioServicesTest, TheRadioSupportLibrarySwitchesTheRadio) {
  ASSERT_EQ(zel::bluetooth::InstallRadioSupportLibrary(), ERROR_SUCCESS);
  ZELConfig config(kPhone);
  EXPECT_TRUE(config.IsBTAdapterEnabled());
  EXPECT_TRUE(ZELConfig::BluetoothEnableRadio(false));
  EXPECT_FALSE(m_world->Radio()->poweredOn);
  EXPECT_FALSE(ZELConfig::IsDeviceEnabled());
  EXPECT_FALSE(config.IsBTAdapterEnabled());
  EXPECT_TRUE(ZELConfig::BluetoothEnableRadio(true));
  EXPECT_TRUE(ZELConfig::IsDeviceEnabled());
  // This removes the radio altogether, which differs from switching it off: there is nothing left
  // to enable, so the call fails even with the library installed.
  m_world->SetRadio(std::nullopt);
  EXPECT_FALSE(ZELConfig::BluetoothEnableRadio(true));
}

TEST_F(RadioServicesTest, ConnectionStatsAndBatteryOfAConnectedService) {
  auto config = InitializedPhone();
  // A start value of 99 shows that the call writes 0 for a disconnected service and doesn't leave
  // the variable untouched.
  std::uint32_t battery = 99;
  // The Bluetooth base UUID with the short id 0x1112 in its first field, matching the second
  // argument of the calls below.
  const Guid gateway = {0x00001112, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
  EXPECT_EQ(config->GapGetConnectionStats(gateway, 0x1112, u"", &battery), ZEL_ITEM_STATE_DISCONNECTED);
  EXPECT_EQ(battery, 0u);
  m_server->SetBatteryLevel(kPhone, 70);
  ASSERT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x1112, true));
  // The link change is handled by the server, so its queue has to drain before the state is read.
  m_server->WaitIdle();
  EXPECT_EQ(config->GapGetConnectionStats(gateway, 0x1112, u"", &battery), ZEL_ITEM_STATE_CONNECTED);
  EXPECT_EQ(battery, 70u);
  EXPECT_EQ(config->GapGetBatteryLevel(), 70u);
  // Without a service record to name the service, nothing is asked.
  const size_t queries = m_server->Calls(sim::StackOp::GapGetConnectionStats).size();
  EXPECT_EQ(config->GetConnectionStats(gateway, 0x1112), ZEL_ITEM_STATE_DISCONNECTED);
  EXPECT_TRUE(Traced("ZELConfig::GetConnectionStats - Calling MSGetServiceName"));
  // The trace shows that the name lookup was tried. The unchanged count shows that the call
  // returned before it reached the stack.
  EXPECT_EQ(m_server->Calls(sim::StackOp::GapGetConnectionStats).size(), queries);
  // The link is still up and the battery still at 70, so the results below come from the scripted
  // error alone: disconnected, and a battery level reset to 0.
  m_server->ScriptResult(sim::StackOp::GapGetConnectionStats, sim::kStackServiceNotFound);
  EXPECT_EQ(config->GapGetConnectionStats(gateway, 0x1112, u"", &battery), ZEL_ITEM_STATE_DISCONNECTED);
  EXPECT_EQ(battery, 0u);
}

TEST_F(RadioServicesTest, ConnectionStatsAskTheServerUnderTheNameOfTheServiceRecord) {
  // The gateway's record: its class, L2CAP and RFCOMM channel 2, and the name the query uses.
  ASSERT_TRUE(m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& phone) {
    // Only services with the id 0x1112 get the attributes. The phone's other services keep what
    // they had.
    for (sim::Service& service : phone.services)
      if (service.uuid16 == 0x1112)
        service.sdpAttributes = {
            {0x0001, {0x35, 0x03, 0x19, 0x11, 0x12}},
            {0x0004, {0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08, 0x02}},
            {0x0100, {0x25, 0x07, 'G', 'a', 't', 'e', 'w', 'a', 'y'}}};
  }));
  auto config = InitializedPhone();
  // The name is read from the stack's cache: a fresh discovery puts the new record there.
  ASSERT_TRUE(MsPerformSDP(ToBda(kPhone).data()));
  const Guid gateway = {0x00001112, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
  ASSERT_TRUE(m_server->SimulateRemoteLinkChange(kPhone, 0x1112, true));
  m_server->WaitIdle();
  EXPECT_EQ(config->GetConnectionStats(gateway, 0x1112), ZEL_ITEM_STATE_CONNECTED);
  EXPECT_TRUE(Traced("ZELConfig::GetConnectionStats - obtained servicename"));
  // Earlier steps may have queried too, so only the last call is examined, after a check that
  // there is one.
  const auto calls = m_server->Calls(sim::StackOp::GapGetConnectionStats);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().Text("name"), "Gateway");
}

TEST_F(RadioServicesTest, AnAllZeroGuidAsksNothing) {
  auto config = InitializedPhone();
  // Taken after Initialize, so queries made during set-up don't count against the call under test.
  const size_t before = m_server->Calls(sim::StackOp::GapGetConnectionStats).size();
  EXPECT_EQ(config->GetConnectionStats(Guid{}, 0x1112), ZEL_ITEM_STATE_DISCONNECTED);
  EXPECT_EQ(m_server->Calls(sim::StackOp::GapGetConnectionStats).size(), before);
  // The missing trace shows that the zero GUID is turned away before the name lookup, earlier than
  // in the case of a missing service record.
  EXPECT_FALSE(Traced("ZELConfig::GetConnectionStats - Calling MSGetServiceName"));
}

TEST_F(RadioServicesTest, StopAndStartServicesRoundTripThroughTheRegistry) {
  // The set covers three cases: Headset, Gateway and Hid must keep running, Push and Files are to
  // be stopped, and Serial is off from the beginning.
  AddService(u"Headset", 0x1108, 1);
  AddService(u"Gateway", 0x1112, 1);
  AddService(u"Hid", 0x1124, 1);
  AddService(u"Push", 0x1105, 1);
  AddService(u"Files", 0x1106, 1);
  AddService(u"Serial", 0x1101, 0);
  auto config = InitializedPhone();
  // Nothing was stopped: starting does nothing.
  config->StartServices();
  EXPECT_EQ(Resets(), 0u);

  config->StopServices();
  EXPECT_EQ(Auto(u"Push"), 0u);
  EXPECT_EQ(Auto(u"Files"), 0u);
  for (const char16_t* exempt : {u"Headset", u"Gateway", u"Hid"}) EXPECT_EQ(Auto(exempt), 1u);
  // Two were stopped, Push and Files. Serial was already off and isn't counted, which is why
  // StartServices later leaves it alone.
  EXPECT_TRUE(Traced("StopServices cnt 2"));
  // The stack is reset once for the whole stop, not once for each service.
  EXPECT_EQ(Resets(), 1u);

  // A second stop before the start loses none of the first's services.
  AddService(u"Network", 0x1116, 1);
  // Push and Files are already at 0, so this stop finds only Network. It has to add to the
  // remembered list: replacing it would leave the first two off for good.
  config->StopServices();
  EXPECT_EQ(Auto(u"Network"), 0u);
  EXPECT_EQ(Resets(), 2u);

  config->StartServices();
  for (const char16_t* key : {u"Push", u"Files", u"Network"}) EXPECT_EQ(Auto(key), 1u);
  EXPECT_EQ(Auto(u"Serial"), 0u);  // it was off before, and stays off
  EXPECT_TRUE(Traced("Starting Push"));
  EXPECT_TRUE(Traced("Start services cnt 3"));
  // Two stops and one start give three resets. The start that had nothing to do added none.
  EXPECT_EQ(Resets(), 3u);
  config->StartServices();
  // The first start used up the list, so a repeated one neither touches the registry nor resets
  // the stack.
  EXPECT_EQ(Resets(), 3u);
}

}  // namespace
}  // namespace api_test
