// The dial-up, LAN access and ActiveSync members one by one: the entry the dials leave, the
// modem's port lookup, voice dialling results, the LAP state table, ActiveSync's answer and
// the service-pipe requests byte by byte.
#include <cstdlib>
#include <fstream>

#include "api/service_pipes.h"
#include "core/bt_utils.h"
#include "package/device_center/device_center_program.h"
#include "package/device_manager/device_manager_library.h"
#include "package/installer_library/installer_library.h"
#include "package/services/package_services.h"
#include "platform/comm/serial_ports.h"
#include "platform/file/path_map.h"
#include "platform/pipe/pipe.h"
#include "platform/process/process.h"
#include "platform/process/program_table.h"
#include "platform/ras/ras_dial.h"
#include "platform/setupapi/modem_nodes.h"
#include "platform/text/wide_string.h"
#include "platform/ui/dialog_ids.h"
#include "sim/stack_server.h"
#include "tests/api/dialup_api_fixture.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

class DialupMembersTest : public DialupApiTest {
 protected:
  void TearDown() override {
    zel::pipe::ResetPipes();
    DialupApiTest::TearDown();
  }
  RASENTRYW Entry() {
    std::uint32_t length = 0;
    RASENTRYW* entry = m_config->getRasEntry(kPhoneEntry, &length);
    EXPECT_NE(entry, nullptr);
    RASENTRYW copy{};
    if (entry != nullptr) copy = *entry;
    std::free(entry);
    return copy;
  }
  RASCREDENTIALSW Credentials() {
    RASCREDENTIALSW c{};
    c.dwSize = sizeof c;
    c.dwMask = RASCM_UserName | RASCM_Password | RASCM_Domain;
    EXPECT_EQ(RasGetCredentialsW(nullptr, kPhoneEntry, &c), ERROR_SUCCESS);
    return c;
  }
  Bda PhoneBda() const { return ToBda(kPhone); }
};

TEST_F(DialupMembersTest, RasDialLeavesTheEntrysOwnCredentialsAndCutsTheNumber) {
  ASSERT_EQ(m_config->createEntry(kPhoneEntry, kPhoneModemName), 0u);
  RASCREDENTIALSW own{};
  own.dwSize = sizeof own;
  own.dwMask = RASCM_UserName;
  lstrcpynW(own.szUserName, u"owner", UNLEN + 1);
  ASSERT_EQ(RasSetCredentialsW(nullptr, kPhoneEntry, &own, FALSE), ERROR_SUCCESS);
  struct Case {
    const char* name;
    std::u16string user;
    bool dontUseRasCredentials;
  } cases[] = {{"with a user", u"mira", false}, {"without one", u"", true}};
  const std::u16string longNumber(200, u'7');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t rasError = 0xdeadbeef;
    // The number is no data number: the phone answers NO CARRIER.
    EXPECT_EQ(m_config->rasDial(kPhoneEntry, c.user, u"s3cret", longNumber, &rasError), -1);
    EXPECT_EQ(rasError, ERROR_NO_CARRIER);
    const RASENTRYW entry = Entry();
    EXPECT_EQ((entry.dwfOptions2 & RASEO2_DontUseRasCredentials) != 0, c.dontUseRasCredentials);
    EXPECT_EQ(std::u16string(entry.szLocalPhoneNumber), longNumber.substr(0, 128));
    EXPECT_EQ(entry.dwEncryptionType, ET_Optional);
    // A phone is no modem: no preview.
    EXPECT_EQ(entry.dwfOptions & (RASEO_PreviewPhoneNumber | RASEO_PreviewUserPw), 0u);
    const RASCREDENTIALSW after = Credentials();
    EXPECT_EQ(after.dwMask, RASCM_UserName);
    EXPECT_EQ(std::u16string(after.szUserName), u"owner");
    EXPECT_EQ(std::u16string(after.szPassword), u"");
  }
}

TEST_F(DialupMembersTest, ADialWithNoEntryIsAnEntryFailure) {
  std::uint32_t rasError = 0xdeadbeef;
  EXPECT_EQ(m_config->rasDial(u"Nobody", u"a", u"b", u"*99#", &rasError), 21);
  EXPECT_EQ(m_config->rasDial_modem(u"Nobody", &rasError), 21);
  EXPECT_EQ(rasError, 0u);
  EXPECT_EQ(m_config->getRasEntry(u"Nobody", nullptr), nullptr);
}

TEST_F(DialupMembersTest, TheManualDialFillsAnEmptyNumberAndAsksThroughTheDialog) {
  ASSERT_EQ(m_config->createEntry(kPhoneEntry, kPhoneModemName), 0u);
  std::uint32_t rasError = 0xdeadbeef;
  // The dialog is cancelled: no error code.
  EXPECT_EQ(m_config->rasDial_manual(kPhoneEntry, &rasError, 0), -1);
  EXPECT_EQ(rasError, 0u);
  EXPECT_EQ(std::u16string(Entry().szLocalPhoneNumber), u"*99#");
  ASSERT_EQ(m_presenter->Shown().size(), 1u);
  const zel::ui::DialogModel dialog = m_presenter->Shown()[0].model;
  EXPECT_EQ(dialog.templateId, zel::ras::kDialDialogTemplate);
  for (const zel::ui::DialogControl& control : dialog.controls) EXPECT_NE(control.text, u"s3cret");
}

TEST_F(DialupMembersTest, GetPortNumberMatchesThePrefixAndTheAddressAfterIt) {
  const Bda bda = PhoneBda();
  std::u16string friendly = u"xxxx";
  EXPECT_EQ(m_config->getPortNumber(bda.data(), GUID_DEVCLASS_MODEM, zel::setupapi::kDunInstancePrefix, &friendly),
            5u);
  EXPECT_EQ(friendly, kPhoneModemName);
  std::u16string path;
  EXPECT_TRUE(m_config->getDeviceInstancePath(bda.data(), GUID_DEVCLASS_MODEM, zel::setupapi::kDunInstancePrefix,
                                              &path));
  EXPECT_TRUE(path.starts_with(zel::setupapi::kDunInstancePrefix));
  EXPECT_NE(path.find(u"025A11C01001"), std::u16string::npos);
  // The address right after the prefix is not where it belongs.
  const std::u16string tooLong = path.substr(0, path.find(u"025A11C01001"));
  EXPECT_EQ(m_config->getPortNumber(bda.data(), GUID_DEVCLASS_MODEM, tooLong, nullptr), 0u);
  EXPECT_EQ(m_config->getPortNumber(bda.data(), GUID_DEVCLASS_MODEM, u"BTHENUM\\{00001101", nullptr), 0u);
  const Bda other = ToBda(kHeadset);
  EXPECT_EQ(m_config->getPortNumber(other.data(), GUID_DEVCLASS_MODEM, zel::setupapi::kDunInstancePrefix, nullptr),
            0u);
  sim::ModemDescription far = PhoneModem();
  far.port = 600;
  UseModem(far);
  EXPECT_EQ(m_config->getPortNumber(bda.data(), GUID_DEVCLASS_MODEM, zel::setupapi::kDunInstancePrefix, nullptr), 0u);
}

TEST_F(DialupMembersTest, DialNumberMapsTheDialersResults) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> answers;
    bool silent;
    bool modem;
    ZEL_CONFIG_RETCODE result;
  } cases[] = {
      {"OK", {}, false, true, CONFIG_SUCCESS},
      {"ERROR", {{"ATD555;", "\r\nERROR\r\n"}}, false, true, FEATURE_NOT_SUPPORTED},
      {"no modem", {}, false, false, DIALUP_ERROR_CONNECT},
      {"silent", {}, true, true, PHONE_DIAL_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ModemDescription modem = PhoneModem();
    modem.answers = c.answers;
    if (c.modem) {
      UseModem(modem);
    } else {
      ASSERT_TRUE(m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.modem.reset(); }));
    }
    m_world->SetFault("modem.silent", c.silent);
    EXPECT_EQ(m_config->DialNumber("555", 1), c.result);
    m_world->ClearFault("modem.silent");
  }
  EXPECT_TRUE(Traced("ZELConfig::DialNumber: DialModem was called on 555 with result 0x0 \n"));
}

TEST_F(DialupMembersTest, ConfigureModemOpensThePropertySheetOfTheModemInstance) {
  zel::package::RegisterDeviceManagerLibrary();
  EXPECT_EQ(m_config->ConfigureModem(), 0u);
  const auto calls = zel::package::DevicePropertiesCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].command.starts_with(u"/MachineName \"\" /DeviceID \"BTHENUM\\{00001103-"));
  EXPECT_TRUE(calls[0].command.ends_with(u"_C00000000\""));
  EXPECT_EQ(calls[0].show, 5);
}

TEST_F(DialupMembersTest, ManualConfigurationIsKeptInTheDeviceRecord) {
  EXPECT_FALSE(m_config->IsEnableManualConfiguration());
  m_config->EnableManualConfiguration(true);
  EXPECT_TRUE(m_config->IsEnableManualConfiguration());
  EXPECT_TRUE(Traced("ZELConfig::EnableManualConfiguration - save value 1"));
  m_config->EnableManualConfiguration(false);
  EXPECT_FALSE(m_config->IsEnableManualConfiguration());
}

TEST_F(DialupMembersTest, LapConnectsAndDisconnectsThroughTheStatesOfItsCallback) {
  // LAN access is offered only while the machine's switch allows it.
  config_test::SetDword(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\General", u"EnableEasyBits", 1);
  m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.services.push_back({0x1116, "NAP", 0, 15, true, {}}); });
  auto config = std::make_unique<DialupConfig>(kPhone);
  ASSERT_EQ(config->Initialize(), CONFIG_SUCCESS);
  ASSERT_TRUE(config->isNAPInstalled());
  config->SetCallbacks(m_status.Callback(), UserData(4), nullptr, UserData());
  EXPECT_EQ(config->DisconnectLAP(), CONFIG_SUCCESS);  // not connected: nothing
  EXPECT_TRUE(m_server->Calls(sim::StackOp::LapDisconnect).empty());
  EXPECT_EQ(config->ConnectLAP(), CONFIG_SUCCESS);
  ASSERT_TRUE(WaitUntil([&] { return config->getLAPState() == ZEL_ITEM_STATE_CONNECTED; }));
  EXPECT_EQ(m_server->Calls(sim::StackOp::LapCreateConnection).back().Number("uuid"), 0x1116u);
  EXPECT_EQ(config->ConnectLAP(), CONFIG_SUCCESS);  // connected: nothing
  EXPECT_EQ(m_server->Calls(sim::StackOp::LapCreateConnection).size(), 1u);
  EXPECT_EQ(config->DisconnectLAP(), CONFIG_SUCCESS);
  ASSERT_TRUE(WaitUntil([&] { return config->getLAPState() == ZEL_ITEM_STATE_DISCONNECTED; }));
  // The link fails to come up: back to disconnected.
  m_world->SetFault("lap.connect.error", std::int64_t{0x81000006});
  EXPECT_EQ(config->ConnectLAP(), CONFIG_SUCCESS);
  m_server->WaitIdle();
  EXPECT_EQ(config->getLAPState(), ZEL_ITEM_STATE_DISCONNECTED);
  // The stack refuses the request.
  m_server->ScriptResult(sim::StackOp::LapCreateConnection, 0x81000007);
  EXPECT_EQ(config->ConnectLAP(), LAP_ERROR_CONNECT);
  EXPECT_EQ(config->getLAPState(), ZEL_ITEM_STATE_DISCONNECTED);
  m_server->WaitIdle();
  EXPECT_EQ(m_status.Calls().back().status, -1);
  config->Uninitialize();
}

TEST_F(DialupMembersTest, LapWithoutPanOrNapIsAConnectError) {
  EXPECT_EQ(m_config->ConnectLAP(), LAP_ERROR_CONNECT);
  EXPECT_TRUE(Traced("ZELConfig::ConnectLAP - no supported service"));
}

TEST_F(DialupMembersTest, ActiveSyncStartsWhenTheBusAnswersZero) {
  EXPECT_FALSE(m_config->IsBUSActiveSyncSupported());
  m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.services.push_back({0x1101, "Serial", 3, 0, true, {}}); });
  EXPECT_TRUE(m_config->IsBUSActiveSyncSupported());
  m_world->SetFault("bus.response", std::int64_t{5});
  EXPECT_EQ(m_config->BUSStartActiveSync(), FEATURE_NOT_SUPPORTED);
  m_world->ClearFault("bus.response");
  EXPECT_EQ(m_config->BUSStartActiveSync(), CONFIG_SUCCESS);
  ASSERT_TRUE(WaitUntil([&] { return m_config->getActiveSyncState() == ZEL_ITEM_STATE_CONNECTED; }));
  EXPECT_EQ(m_config->BUSStopActiveSync(), CONFIG_SUCCESS);
  ASSERT_TRUE(WaitUntil([&] { return m_config->getActiveSyncState() == ZEL_ITEM_STATE_DISCONNECTED; }));
  // A late answer finds no event to signal.
  const Bda bda = PhoneBda();
  m_config->BUSResponseCallback(bda.data(), 0);
}

TEST_F(DialupMembersTest, ActiveSyncMovesToTheBluetoothPortUnlessItIsThere) {
  EXPECT_FALSE(m_config->IsActiveSyncInstalled());
  std::string program;
  ASSERT_EQ(zel::file::ToHostPath(u"C:\\Program Files\\Veltrix\\wmdc.exe", &program), ERROR_SUCCESS);
  std::ofstream(program) << "";
  zel::package::RegisterPackageServices();
  zel::package::RegisterDeviceCenterProgram();
  struct Case {
    std::uint32_t allowed;
    const char* port;
    bool moved;
  } cases[] = {{0x02, "Bluetooth", false}, {0x00, "Bluetooth", true}, {0x02, "COM3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    sim::Scenario world = m_world->Snapshot();
    world.activeSync = {true, c.allowed, c.port, "C:\\Program Files\\Veltrix"};
    ASSERT_TRUE(m_world->Load(world));
    zel::package::InstallDeviceCenter();
    EXPECT_TRUE(m_config->IsActiveSyncInstalled());
    zel::package::RegisterPackageServices();
    zel::process::ClearStartRequests();
    m_config->SetActiveSyncComPort();
    const auto requests = zel::package::ServiceRequests();
    EXPECT_EQ(requests.size(), c.moved ? 1u : 0u);
    if (c.moved) {
      EXPECT_EQ(requests[0].bytes[0], kInstallControlActiveSyncPort);
      const auto starts = zel::process::StartRequests();
      ASSERT_EQ(starts.size(), 1u);
      EXPECT_EQ(starts[0].imagePath, u"C:\\Program Files\\Veltrix\\wmdc.exe");
      EXPECT_TRUE(starts[0].started);
    }
  }
  // The device center started last ends with the test.
  if (const HANDLE running = CBtUtils::OpenProcessByName(u"wmdc.exe", PROCESS_TERMINATE)) {
    TerminateProcess(running, 0);
    CloseHandle(running);
  }
}

TEST_F(DialupMembersTest, ServiceRequestsGoOutByteByByte) {
  // No service listens: the radio request fails with 774.
  DWORD hr = 0xdeadbeef;
  EXPECT_FALSE(BTInsServiceRadioOnOff(FALSE, &hr));
  EXPECT_EQ(hr, kServicePipeFailure);
  EXPECT_TRUE(BTInsServiceRadioOnOff(TRUE));
  zel::package::RegisterPackageServices();
  zel::pipe::SetSessionId(0x01020304);
  EXPECT_TRUE(BTInsServiceRadioOnOff(TRUE, &hr));
  EXPECT_EQ(hr, 0u);
  EXPECT_TRUE(BTInsIsRadioOn());
  EXPECT_TRUE(BTInsServiceControl(150, static_cast<BYTE>(9)));  // answered without the pipe
  EXPECT_TRUE(BTInsServiceControl(197, static_cast<BYTE>(4)));
  zel::package::SetServiceRawRssi(0xC4);
  BYTE rssi = 0;
  const Bda bda = PhoneBda();
  EXPECT_TRUE(BTInsGetRawRSSI(bda.data(), &rssi));
  EXPECT_EQ(rssi, 0xC4);
  const auto requests = zel::package::ServiceRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].bytes,
            (std::vector<BYTE>{1, 1, 1, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(requests[1].bytes[0], 2);
  EXPECT_EQ(requests[2].bytes.size(), kServiceRequestBytes);
  EXPECT_EQ(requests[2].bytes[0], 197);
  EXPECT_EQ(requests[2].bytes[1], 4);
  EXPECT_EQ(requests[3].bytes, (std::vector<BYTE>{210, bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]}));
}

TEST_F(DialupMembersTest, ADriverControlIsAnsweredByTheInstallerLibraryWhenTheDriverIsThere) {
  zel::package::RegisterPackageServices();
  zel::package::RegisterInstallerLibrary({"{95C7A0A0-3094-11D7-A202-00508B9D7D5A}\\ZELDNDIS"});
  EXPECT_TRUE(BTInsServiceControl(168, static_cast<BYTE>(0)));
  EXPECT_TRUE(zel::package::ServiceRequests().empty());
  EXPECT_TRUE(BTInsServiceControl(167, static_cast<BYTE>(0)));  // not installed: asked
  EXPECT_EQ(zel::package::ServiceRequests().size(), 1u);
}

}  // namespace
}  // namespace api_test
