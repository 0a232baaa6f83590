// Initialize over scripted worlds: the result and extended code of each step that can stop it,
// what is left behind, the device record's values, and Uninitialize afterwards.
#include <algorithm>
#include <cstring>
#include <optional>

#include "api/apps_app.h"
#include "api/device_window.h"
#include "api/first_use.h"
#include "api/zel_config_state.h"
#include "config/device_address.h"
#include "config/general_settings.h"
#include "package/event_trace/event_trace_library.h"
#include "platform/base/win_error.h"
#include "platform/registry/registry_setup.h"
#include "platform/system/system_info.h"
#include "platform/window/window.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

// Each table case scripts a world, runs Initialize on a fresh instance, and compares the result,
// the error members, the trace and what was left behind. The case then calls Uninitialize and
// checks that the session and window are gone, whether or not Initialize succeeded. The single
// tests after the table look at what a successful Initialize reads, writes and starts, and at how
// Uninitialize ends it. They save a device record first, because Initialize stops without one.
struct InitializeCase {
  const char* name;
  sim::Address device;
  // Runs before the instance is constructed. It gets the fixture as well as the world and the
  // server, because some cases must save a device record.
  std::function<void(ApiTest&, sim::World&, sim::StackServer&)> arrange;
  ZEL_CONFIG_RETCODE result;
  std::optional<DWORD> extendedError;  // none: not compared
  // An empty string means that no trace is looked for, as in the success cases.
  const char* trace;
  // A session exists in the simulated server. This holds even when connecting fails, since the
  // session is made before the connection is tried.
  bool sdkObject;
  // Exactly one session is listening; this needs a connection that succeeded.
  bool listening;
  // The device window exists, which in this table happens only when Initialize succeeds.
  bool window;
};

class InitializeTable : public ApiTest, public ::testing::WithParamInterface<InitializeCase> {
 public:
  // Public because the case lambdas are not members of the fixture; they receive an ApiTest and
  // cast it to reach this.
  void SaveRecord(sim::Address address) { SaveDeviceRecord(address, "Mira's phone"); }
};

TEST_P(InitializeTable, GivesTheStepsResultAndLeavesOnlyWhatTheEarlierStepsMade) {
  const InitializeCase& c = GetParam();
  c.arrange(*this, *m_world, *m_server);
  ZELConfig config(c.device);
  EXPECT_EQ(config.Initialize(), c.result);
  // The returned code and the stored one must agree for success as well as for failure.
  EXPECT_EQ(config.m_dwLastError, c.result);
  if (c.extendedError) {
    EXPECT_EQ(config.m_dwExtendedError, *c.extendedError);
  }
  if (c.trace[0] != 0) {
    EXPECT_TRUE(Traced(c.trace)) << c.trace;
  }
  // The next three checks must come before Uninitialize, which takes away everything they count.
  EXPECT_EQ(m_server->Sessions().size(), c.sdkObject ? 1u : 0u);
  EXPECT_EQ(ListeningSessions(), c.listening ? 1u : 0u);
  EXPECT_EQ(FindWindowW(ZEL_DEVICE_WINDOW_CLASS, ZEL_DEVICE_WINDOW_TITLE) != nullptr, c.window);
  // Uninitialize must accept an instance that stopped at any step and still report success.
  EXPECT_EQ(config.Uninitialize(), CONFIG_SUCCESS);
  EXPECT_TRUE(m_server->Sessions().empty());
  EXPECT_EQ(FindWindowW(ZEL_DEVICE_WINDOW_CLASS, nullptr), nullptr);
}

// For cases where the default world is already enough to give the expected result.
void Nothing(ApiTest&, sim::World&, sim::StackServer&) {}

// A low-energy tag is not in the paired-device list; it counts as authenticated when its
// device-interface path opens, which needs it paired and present. Its name comes from the key
// the device manager writes for it when it appears.
constexpr sim::Address kTag = 0x025A11C02001;

// The assertion inside returns only from this helper; it records the failure but does not stop the
// calling lambda or test.
void AddTag(sim::World& world, bool paired) {
  sim::RemoteDevice tag;
  tag.address = kTag;
  tag.name = "Key finder";
  tag.lowEnergy = true;
  tag.paired = paired;
  tag.services = {{0x1802, "Immediate Alert", 0, 0, true, {}}};
  ASSERT_TRUE(world.AddDevice(tag));
}

// The cases follow the order of the steps: computer name, authentication, server connection,
// device record, window. The three flags therefore only turn on down the table: none for the first
// two steps, the session for a failed connection, session and listening for a missing record, and
// all three on success. A new step belongs at the place where its flags fit.
INSTANTIATE_TEST_SUITE_P(
    Steps, InitializeTable,
    ::testing::Values(
        InitializeCase{"NoRadio", kPhone, [](ApiTest&, sim::World& w, sim::StackServer&) { w.SetRadio(std::nullopt); },
                       CONFIG_ERROR_GETTING_COMPUTERNAME, 0u,
                       "ZELConfig::Initialize.  GetComputerBluetoothName failed.", false, false, false},
        InitializeCase{"NotPairedNotLowEnergy", kStranger, Nothing, CONFIG_ERROR_UNAUTHENTICATED_DEVICE, 0u,
                       "ZELConfig::Initialize.  IsDeviceAuthenticated failed.", false, false, false},
        InitializeCase{"LowEnergyNotPaired", kTag,
                       [](ApiTest&, sim::World& w, sim::StackServer&) { AddTag(w, false); },
                       CONFIG_ERROR_UNAUTHENTICATED_DEVICE, 0u, "ZELConfig::Initialize.  IsDeviceAuthenticated failed.",
                       false, false, false},
        InitializeCase{"LowEnergyThatLeft", kTag,
                       [](ApiTest&, sim::World& w, sim::StackServer&) {
                         AddTag(w, true);
                         // The tag was paired but is no longer present, so its interface path
                         // cannot open and the result equals that of an unpaired tag.
                         ASSERT_TRUE(w.RemoveDevice(kTag));
                       },
                       CONFIG_ERROR_UNAUTHENTICATED_DEVICE, 0u, "ZELConfig::Initialize.  IsDeviceAuthenticated failed.",
                       false, false, false},
        InitializeCase{"ServerNotRunning", kPhone, [](ApiTest&, sim::World&, sim::StackServer& s) { s.GoDown(); },
                       ERROR_CONNECT_SERVER, 79u, "ZELConfig::Initialize.  ConnectToServer failed.  Error = 0x4f", true,
                       false, false},
        InitializeCase{"ConnectionResult79", kPhone,
                       [](ApiTest&, sim::World&, sim::StackServer& s) {
                         // The server stays up here and only the result is scripted. The outcome
                         // must match the case above, so it depends on the code 79 (0x4f) and not
                         // on how it came about.
                         s.ScriptResult(sim::StackOp::ConnectToServer, ORV_SERVER_NOT_RUNNING);
                       },
                       ERROR_CONNECT_SERVER, 79u, "ZELConfig::Initialize.  ConnectToServer failed.  Error = 0x4f", true,
                       false, false},
        InitializeCase{"OtherConnectionFailure", kPhone,
                       [](ApiTest&, sim::World&, sim::StackServer& s) {
                         // Any connection code that is not the one for a stopped server takes
                         // another return code; the original value, 0x81000006, is kept as the
                         // extended error.
                         s.ScriptResult(sim::StackOp::ConnectToServer, ORV_ERROR_CONNECTION_FAILED);
                       },
                       HEADSET_CONFIG_ERRORCONNECTINGTOSERVER, ORV_ERROR_CONNECTION_FAILED,
                       "ZELConfig::Initialize.  ConnectToServer failed.  Error = 0x81000006", true, false, false},
        InitializeCase{"NoDeviceRecord", kPhone, Nothing, HEADSET_CONFIG_ERRORREADINGCONFIG, ERROR_FILE_NOT_FOUND,
                       "ZELConfig::Initialize.  cfgDev.Read failed.", true, true, false},
        InitializeCase{
            "Success", kPhone,
            [](ApiTest& t, sim::World&, sim::StackServer&) { static_cast<InitializeTable&>(t).SaveRecord(kPhone); },
            CONFIG_SUCCESS, 0u, "", true, true, true},
        InitializeCase{"LowEnergyOpensByItsInterfacePath", kTag,
                       [](ApiTest& t, sim::World& w, sim::StackServer&) {
                         AddTag(w, true);
                         // Without this record the tag would pass authentication and connection
                         // but stop at reading the configuration, as in NoDeviceRecord. The cast
                         // holds because the table is instantiated only for InitializeTable.
                         static_cast<InitializeTable&>(t).SaveRecord(kTag);
                       },
                       CONFIG_SUCCESS, 0u, "", true, true, true}),
    [](const ::testing::TestParamInfo<InitializeCase>& info) { return std::string(info.param.name); });

// Has no parameter, so the tests below run once each and not once per table case.
class InitializeTest : public ApiTest {};

TEST_F(InitializeTest, ALowEnergyDeviceTakesItsNameFromItsDeviceNode) {
  AddTag(*m_world, true);
  SaveDeviceRecord(kTag, "Key finder");
  ZELConfig config(kTag);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  // The overload without an address returns the name Initialize stored for the instance's own
  // device.
  EXPECT_EQ(config.getDeviceName(), u"Key finder");
  EXPECT_EQ(config.getmyBDA(), kTag);
  EXPECT_EQ(config.Uninitialize(), CONFIG_SUCCESS);
}

TEST_F(InitializeTest, TracesEntryAndExitAndTakesTheDevicesIdentity) {
  SaveDeviceRecord(kPhone, "Mira's phone");
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_TRUE(Traced("+ZELConfig::Initialize"));
  EXPECT_TRUE(Traced("-ZELConfig::Initialize"));
  EXPECT_EQ(config.getDeviceName(), u"Mira's phone");
  EXPECT_EQ(config.getComputerName(), u"WORKSTATION");
  EXPECT_EQ(config.getmyBDA(), kPhone);
  EXPECT_TRUE(config.isFTPInstalled());
  EXPECT_TRUE(config.isDialupInstalled());
  EXPECT_TRUE(config.isMapInstalled());
  EXPECT_TRUE(config.isHeadsetAudioGatewayInstalled());
  // The phone is the gateway side of a headset link, so the gateway flag is set while the headset
  // flag stays clear.
  EXPECT_FALSE(config.isHeadsetInstalled());
  EXPECT_EQ(config.getAGServiceState(), ZEL_ITEM_STATE_DISCONNECTED);
  EXPECT_EQ(config.getActiveSyncState(), ZEL_ITEM_STATE_DISCONNECTED);
  // Every native callback carries the instance's index.
  for (const sim::StackCall& call : m_server->Calls(sim::StackOp::SetCallback))
    EXPECT_EQ(call.Number("userData"), config.InstanceIndex()) << call.Text("event");
  // The count also guards the loop above, which would pass without checking anything if no
  // callback had been set.
  EXPECT_EQ(m_server->Calls(sim::StackOp::SetCallback).size(), 8u);
}

TEST_F(InitializeTest, ReadsTheDeviceRecordsAudioAndNotificationValues) {
  struct Case {
    DWORD handsfreeCfg;
    ZEL_HEADSET_CONTACT_ACCESS access;
  };
  // 2 gives access and 3 asks for authorization; both 1 and 0 give no access.
  for (const Case& c : {Case{2, HEADSET_CONTACT_ACCESS}, Case{3, HEADSET_CONTACT_AUTHORIZE},
                        Case{1, HEADSET_NO_CONTACT_ACCESS}, Case{0, HEADSET_NO_CONTACT_ACCESS}}) {
    SaveDeviceRecord(kPhone, "Mira's phone");
    const std::u16string key = zel::config::FormatDeviceAddress(ToBda(kPhone).data());
    config_test::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\BTConfig\\Devices\\" + key, u"HandsfreeCfg",
                          c.handsfreeCfg);
    // Notify 2 is binary 10: the low bit is clear, so audio is 0, and the next bit is set, so
    // video is 1.
    config_test::SetDword(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\Notifications\\" + key, u"Notify", 2);
    ZELConfig config(kPhone);
    ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
    // The state is reached through the access class because these values have no getter used here.
    const ZELConfigState& s = ZELConfigAccess::State(config);
    EXPECT_EQ(s.m_contactAccess, c.access) << c.handsfreeCfg;
    EXPECT_EQ(s.m_fNotifyAudio, 0u);
    EXPECT_EQ(s.m_fNotifyVideo, 1u);
  }
}

TEST_F(InitializeTest, WritesDisableCallNumberFromTheJapaneseSwitchAndTheNation) {
  struct Case {
    DWORD jpSwitch;
    GEOID nation;
    DWORD expected;
  };
  const std::u16string key =
      u"Software\\Veltrix\\BTConfig\\Devices\\" + zel::config::FormatDeviceAddress(ToBda(kPhone).data());
  // The value becomes 1 only when the switch is on and the nation is 122, the Windows location
  // number of Japan. Switch 1 with 244, the United States, gives 0, and so does switch 0 with 122.
  for (const Case& c : {Case{1, 122, 1}, Case{1, 244, 0}, Case{0, 122, 0}}) {
    SaveDeviceRecord(kPhone, "Mira's phone");
    // Starts at 7, which is neither expected result, so a 0 afterwards proves that Initialize
    // wrote it.
    config_test::SetDword(HKEY_LOCAL_MACHINE, key, u"DisableCallNumber", 7);
    config_test::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\BTConfig\\General", u"DisableCallNumberJP",
                          c.jpSwitch);
    ASSERT_TRUE(zel::system::SetUserNation(c.nation));
    ZELConfig config(kPhone);
    ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
    const auto stored = config_test::GetValue(HKEY_LOCAL_MACHINE, key, u"DisableCallNumber");
    ASSERT_TRUE(stored.has_value());
    DWORD value = 0;
    std::memcpy(&value, stored->data.data(), sizeof value);
    EXPECT_EQ(value, c.expected) << c.jpSwitch << " " << c.nation;
    EXPECT_EQ(Traced("DisableCallNumber = 1"), c.expected == 1);
    // Traces pile up over the passes; without this the 1 traced in the first pass would be found
    // in the second.
    zel::package::ClearEventTraceCalls();
  }
  // The nation outlives the test, so it is set to 244 for whatever runs next.
  zel::system::SetUserNation(244);
}

// A non-administrator cannot write the machine hive: Initialize still succeeds, and says in
// its trace that the device record was not saved.
TEST_F(InitializeTest, ADeviceRecordThatCannotBeSavedIsTracedAndInitializeGoesOn) {
  SaveDeviceRecord(kPhone, "Mira's phone");
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, true);
  ZELConfig config(kPhone);
  EXPECT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_TRUE(Traced("ZELConfig::Initialize.  cfgDev.Save failed.  Error = 0x5"));
  EXPECT_EQ(config.Uninitialize(), CONFIG_SUCCESS);
  zel::registry::SetHiveReadOnly(HKEY_LOCAL_MACHINE, false);
}

TEST_F(InitializeTest, UninitializeReturnsOnlyWhenTheDialupThreadHasEnded) {
  SaveDeviceRecord(kPhone, "Mira's phone");
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  // Shows that the shutdown trace checked below comes from Uninitialize and not from an earlier
  // moment.
  EXPECT_FALSE(Traced("ZELConfig::DialupNotificationThreadProcInternal - Shutdown received"));
  config.Uninitialize();
  // Checked at once, with no waiting loop: it can hold reliably only if Uninitialize waits for the
  // thread.
  EXPECT_TRUE(Traced("ZELConfig::DialupNotificationThreadProcInternal - Shutdown received"));
}

TEST_F(InitializeTest, UninitializeTwiceReleasesOnceAndSucceedsBothTimes) {
  SaveDeviceRecord(kPhone, "Mira's phone");
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_EQ(config.Uninitialize(), CONFIG_SUCCESS);
  const size_t clears = m_server->Calls(sim::StackOp::ClearAllCallbacks).size();
  EXPECT_EQ(config.Uninitialize(), CONFIG_SUCCESS);
  // The second call must not clear the callbacks again, so the number of recorded calls stays the
  // same.
  EXPECT_EQ(m_server->Calls(sim::StackOp::ClearAllCallbacks).size(), clears);
  // Uninitialize resets the address to 0, which is why a later Initialize fails at authentication.
  EXPECT_EQ(config.getmyBDA(), 0u);
  EXPECT_EQ(config.m_dwExtendedError, 0u);
  // Initialised once: with its address gone, the instance is no longer anybody's device.
  EXPECT_EQ(config.Initialize(), CONFIG_ERROR_UNAUTHENTICATED_DEVICE);
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), "ZELA: " + line));
}

// Once connected, an instance has its thread, window and registrations: a further Initialize
// makes none of them again and gives the first one's result, and Uninitialize still ends.
TEST_F(InitializeTest, AFurtherInitializeMakesNothingAgainAndGivesTheFirstResult) {
  struct Case {
    const char* name;
    bool record;
    ZEL_CONFIG_RETCODE result;
    bool window;
  };
  // The record is written by the second case only: the first finds none.
  for (const Case& c : {Case{"no device record", false, HEADSET_CONFIG_ERRORREADINGCONFIG, false},
                        Case{"success", true, CONFIG_SUCCESS, true}}) {
    SCOPED_TRACE(c.name);
    if (c.record) SaveDeviceRecord(kPhone, "Mira's phone");
    const size_t shutdownsBefore =
        CountOf(TraceLines(), "ZELConfig::DialupNotificationThreadProcInternal - Shutdown received");
    {
      ZELConfig config(kPhone);
      ASSERT_EQ(config.Initialize(), c.result);
      const size_t connects = m_server->Calls(sim::StackOp::ConnectToServer).size();
      for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(config.Initialize(), c.result);
        EXPECT_EQ(config.m_dwLastError, c.result);
      }
      EXPECT_TRUE(Traced("ZELConfig::Initialize.  already initialized"));
      EXPECT_EQ(m_server->Calls(sim::StackOp::ConnectToServer).size(), connects);
      EXPECT_EQ(m_server->Sessions().size(), 1u);
      EXPECT_EQ(FindWindowW(ZEL_DEVICE_WINDOW_CLASS, ZEL_DEVICE_WINDOW_TITLE) != nullptr, c.window);
      EXPECT_EQ(config.Uninitialize(), CONFIG_SUCCESS);
    }
    // One dial-up thread was started, and it heard the shutdown.
    EXPECT_EQ(CountOf(TraceLines(), "ZELConfig::DialupNotificationThreadProcInternal - Shutdown received"),
              shutdownsBefore + 1);
    EXPECT_TRUE(m_server->Sessions().empty());
  }
}

// An Initialize that stopped before it connected made no thread or registration: a later one
// is a fresh attempt.
TEST_F(InitializeTest, AnInitializeThatCouldNotConnectCanBeTriedAgain) {
  SaveDeviceRecord(kPhone, "Mira's phone");
  m_server->GoDown();
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), ERROR_CONNECT_SERVER);
  m_server->Resume();
  EXPECT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_EQ(m_server->Sessions().size(), 1u);
  EXPECT_NE(FindWindowW(ZEL_DEVICE_WINDOW_CLASS, ZEL_DEVICE_WINDOW_TITLE), nullptr);
  EXPECT_EQ(config.Uninitialize(), CONFIG_SUCCESS);
  EXPECT_TRUE(m_server->Sessions().empty());
}

TEST_F(InitializeTest, TheFirstUseOfTheProcessStartsTheAppsBridge) {
  SaveDeviceRecord(kPhone, "Mira's phone");
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_TRUE(FirstUseDone());
  // This object belongs to the process and not to the instance, so it is reached through a global
  // accessor.
  EXPECT_EQ(TheZelAppsApp().m_fExiting.load(), 0u);
  ASSERT_NE(TheZelAppsApp().m_pAppsWnd, nullptr);
  EXPECT_NE(FindWindowW(nullptr, ZEL_APPS_WINDOW_TITLE), nullptr);
}

}  // namespace
}  // namespace api_test
