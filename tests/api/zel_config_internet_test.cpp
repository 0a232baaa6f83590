// ConnectToInternet against the simulated phone: the access point chosen for its network,
// the order accounts are tried in, what ends a trial, CDMA phones, devices dialled as plain
// modems, the manual-configuration question, and what is left behind afterwards.
#include <atomic>
#include <filesystem>
#include <thread>

#include "package/event_trace/event_trace_library.h"
#include "platform/comm/serial_ports.h"
#include "platform/ras/ras.h"
#include "platform/ras/ras_dial.h"
#include "platform/ui/dialog_ids.h"
#include "platform/ui/presenter.h"
#include "tests/api/dialup_api_fixture.h"

namespace api_test {
namespace {

using namespace orvapiM;

class InternetTest : public DialupApiTest {
 protected:
  // Runs ConnectToInternet with a question that answers `manual` and counts its calls.
  ZEL_CONFIG_RETCODE Connect(bool manual = false) {
    return m_config->ConnectToInternet(
        [this, manual](const UserData&) {
          ++m_questions;
          return manual;
        },
        UserData(7));
  }
  std::vector<std::u16string> ConnectionEntries() const {
    std::vector<RASCONNW> all(8);
    all[0].dwSize = sizeof(RASCONNW);
    DWORD cb = static_cast<DWORD>(all.size() * sizeof(RASCONNW));
    DWORD count = 0;
    EXPECT_EQ(RasEnumConnectionsW(all.data(), &cb, &count), ERROR_SUCCESS);
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < count; ++i) names.push_back(all[i].szEntryName);
    return names;
  }
  int m_questions = 0;
};

TEST_F(InternetTest, TheNetworksAccessPointConnectsAfterAWrongFirstAccount) {
  StatusRecorder& status = m_status;
  m_config->SetCallbacks(status.Callback(), UserData(3), nullptr, UserData());
  EXPECT_EQ(Connect(), CONFIG_SUCCESS);
  EXPECT_EQ(m_config->getDialupConnectionState(), ZEL_ITEM_STATE_CONNECTED);
  EXPECT_EQ(DialledAccessPoints(), (std::vector<std::string>{"wrong.example", "internet.example"}));
  EXPECT_EQ(ConnectionEntries(), std::vector<std::u16string>{kPhoneEntry});
  EXPECT_EQ(PhoneIfValue("LastDialedNameAPN"), "internet.example");
  EXPECT_EQ(UserInit(), "(absent)");
  EXPECT_EQ(status.Count(), 2u);
  EXPECT_EQ(m_questions, 0);
  // The phone's cid range is (1-3): the third context, dialled after the pause.
  EXPECT_TRUE(Traced("ZELConfig::ConnectToInternet: rasDial account internet.example, Config "
                     "AT+CGDCONT=3,\"IP\",\"internet.example\""));
  // Connected: a second call changes nothing and says nothing.
  EXPECT_EQ(Connect(), CONFIG_SUCCESS);
  EXPECT_EQ(status.Count(), 2u);
  // The port stays with the connection; the hang-up frees it.
  EXPECT_EQ(m_config->DisconnectFromInternet(), 0u);
  EXPECT_EQ(m_config->getDialupConnectionState(), ZEL_ITEM_STATE_DISCONNECTED);
  EXPECT_TRUE(ConnectionEntries().empty());
  // Two calls of the hang-up, then the dial-up thread hears the connection end.
  EXPECT_TRUE(WaitUntil([&] { return status.Count() == 5; }));
}

TEST_F(InternetTest, TheAccountThatConnectedLastIsTriedFirstAndNotTwice) {
  SetPhoneIfValue("LastDialedNameAPN", "internet.example");
  sim::ModemDescription modem = PhoneModem();
  modem.accounts = {"elsewhere.example"};
  UseModem(modem);
  EXPECT_EQ(Connect(), DIALUP_ERROR_DIALING);
  EXPECT_EQ(DialledAccessPoints(), (std::vector<std::string>{"internet.example", "wrong.example"}));
  EXPECT_EQ(m_config->m_dwExtendedError, ERROR_NO_CARRIER);
  EXPECT_EQ(m_questions, 1);
  EXPECT_EQ(UserInit(), "(absent)");
}

TEST_F(InternetTest, HowATrialEnds) {
  struct Case {
    const char* name;
    std::vector<sim::ModemLogin> logins;
    std::optional<std::int64_t> dialFault;
    bool manual;
    ZEL_CONFIG_RETCODE result;
    std::uint32_t rasError;
    size_t dialled;
  } cases[] = {
      {"wrong credentials everywhere", {{"internet.example", "mira", "other"}}, {}, false, DIALUP_ERROR_DIALING,
       ERROR_AUTHENTICATION_FAILURE, 2},
      {"RAS error 0 stops the trial", {}, 0, false, DIALUP_ERROR_DIALING, 0, 1},
      // The manual dial's dialog is cancelled too (the presenter answers IDCANCEL).
      {"manual dial after the question, cancelled", {}, 0, true, DIALUP_ERROR_DIALING, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ModemDescription modem = PhoneModem();
    modem.logins = c.logins;
    UseModem(modem);
    if (c.dialFault) m_world->SetFault(zel::ras::kDialErrorFault, *c.dialFault);
    zel::package::ClearEventTraceCalls();
    m_questions = 0;
    EXPECT_EQ(Connect(c.manual), c.result);
    EXPECT_EQ(m_config->m_dwExtendedError, c.rasError);
    EXPECT_EQ(DialledAccessPoints().size(), c.dialled);
    EXPECT_EQ(m_questions, 1);
    EXPECT_EQ(m_config->IsEnableManualConfiguration(), c.manual);
    EXPECT_EQ(m_config->getDialupConnectionState(), ZEL_ITEM_STATE_DISCONNECTED);
    EXPECT_TRUE(ConnectionEntries().empty());
    EXPECT_EQ(UserInit(), "(absent)");
    m_world->ClearFault(zel::ras::kDialErrorFault);
    m_config->EnableManualConfiguration(false);
  }
}

TEST_F(InternetTest, AnAccessPointOrLoginThatWouldLeaveTheCommandLineIsSkipped) {
  InstallProviders(R"(<Providers>
    <provider ID="20416" APN="bad&quot;apn" Login="x"/>
    <provider ID="20416" APN="cr.example" Login="mi&#13;ra"/>
    <provider ID="20416" APN="internet.example" Login="mira" Password="s3cret"/>
  </Providers>)");
  EXPECT_EQ(Connect(), CONFIG_SUCCESS);
  EXPECT_EQ(DialledAccessPoints(), std::vector<std::string>{"internet.example"});
  EXPECT_TRUE(Traced("ZELConfig::ConnectToInternet: account 0 skipped: its access point or login cannot be sent"));
  EXPECT_TRUE(Traced("ZELConfig::ConnectToInternet: account 1 skipped: its access point or login cannot be sent"));
  for (const std::string& line : TraceLines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(InternetTest, OnlyUnsafeAccountsIsAFailedDialNotASuccess) {
  InstallProviders(R"(<Providers><provider ID="20416" APN="a&#10;b"/></Providers>)");
  EXPECT_EQ(Connect(), DIALUP_ERROR_DIALING);
  EXPECT_EQ(m_questions, 1);
  EXPECT_EQ(m_config->getDialupConnectionState(), ZEL_ITEM_STATE_DISCONNECTED);
}

TEST_F(InternetTest, ACdmaPhoneDialsHash777AndIsRememberedOnlyOnceConnected) {
  sim::ModemDescription modem = PhoneModem();
  modem.kind = sim::ModemKind::Cdma;
  modem.answers = {{"ATD#777", "\r\nNO CARRIER\r\n"}};
  UseModem(modem);
  EXPECT_EQ(Connect(), DIALUP_ERROR_DIALING);
  EXPECT_EQ(m_config->m_dwExtendedError, ERROR_NO_CARRIER);
  EXPECT_EQ(PhoneIfValue("DevicesCDMA"), "");
  modem.answers.clear();
  UseModem(modem);
  EXPECT_EQ(Connect(), CONFIG_SUCCESS);
  EXPECT_EQ(PhoneIfValue("DevicesCDMA"), "025a11c01001");
  m_config->DisconnectFromInternet();
  // Known now: dialled without asking the phone anything.
  zel::comm::InstallSerialPorts();
  EXPECT_EQ(Connect(), CONFIG_SUCCESS);
  EXPECT_TRUE(zel::comm::SerialPortStateHistory(5).empty());
  EXPECT_TRUE(Traced("check_CDMA_DEVICES: Phone (025a11c01001) has flag about CDMA"));
}

TEST_F(InternetTest, ComputersAndModemsAreDialledAsStoredWithoutAtCommands) {
  sim::ModemDescription modem = PhoneModem();
  modem.kind = sim::ModemKind::Cdma;  // answers "#777", which the stored entry dials
  UseModem(modem);
  zel::ui::DialogAnswer dial;
  dial.button = IDOK;
  m_presenter->SetDefaultAnswer(dial);
  for (std::uint32_t deviceClass : {0x000104u, 0x00010Cu}) {
    ASSERT_TRUE(m_world->UpdateDevice(kPhone, [&](sim::RemoteDevice& d) { d.classOfDevice = deviceClass; }));
    zel::comm::InstallSerialPorts();
    EXPECT_EQ(Connect(), CONFIG_SUCCESS);
    EXPECT_TRUE(zel::comm::SerialPortStateHistory(5).empty());
    EXPECT_TRUE(DialledAccessPoints().empty());
    ASSERT_FALSE(m_presenter->Shown().empty());
    EXPECT_EQ(m_presenter->Shown().back().model.templateId, zel::ras::kDialDialogTemplate);
    m_config->DisconnectFromInternet();
  }
}

// The user confirms the dial dialog just as the stack server goes down, taking the phone's
// Bluetooth port with it.
class StackDownOnDial : public zel::ui::Presenter {
 public:
  explicit StackDownOnDial(sim::StackServer& server) : m_server(server) {}
  zel::ui::DialogAnswer Show(const zel::ui::DialogModel&) override {
    m_server.GoDown();
    zel::ui::DialogAnswer dial;
    dial.button = IDOK;
    return dial;
  }
  bool UpdateProgress(const zel::ui::ProgressState&) override { return false; }
  zel::ui::FileDialogAnswer ShowFileDialog(const zel::ui::FileDialogModel&) override { return {}; }

 private:
  sim::StackServer& m_server;
};

size_t ThreadsOfThisProcess() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                           std::filesystem::directory_iterator()));
}

TEST_F(InternetTest, TheStackGoingDownMidDialEndsItWithTheDialingErrorAndNoThreadLeft) {
  sim::ModemDescription modem = PhoneModem();
  modem.kind = sim::ModemKind::Cdma;
  UseModem(modem);
  ASSERT_TRUE(m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.classOfDevice = 0x000104; }));
  zel::ui::ScopedPresenter down(std::make_shared<StackDownOnDial>(*m_server));
  const size_t threads = ThreadsOfThisProcess();
  EXPECT_EQ(Connect(), DIALUP_ERROR_DIALING);
  EXPECT_EQ(m_config->m_dwExtendedError, ERROR_DEVICE_NOT_AVAILABLE);
  EXPECT_EQ(m_config->getDialupConnectionState(), ZEL_ITEM_STATE_DISCONNECTED);
  EXPECT_TRUE(ConnectionEntries().empty());
  EXPECT_EQ(ThreadsOfThisProcess(), threads);
  m_server->Resume();
}

TEST_F(InternetTest, NoModemForTheDeviceIsAConnectError) {
  ASSERT_TRUE(m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.modem.reset(); }));
  EXPECT_EQ(Connect(), DIALUP_ERROR_CONNECT);
  EXPECT_EQ(m_config->getDialupConnectionState(), ZEL_ITEM_STATE_DISCONNECTED);
}

TEST_F(InternetTest, AnEntryNameIsNeeded) {
  SaveDeviceRecord(kPhone, "/:*");
  m_config->SetCallbacks(m_status.Callback(), UserData(3), nullptr, UserData());
  EXPECT_EQ(Connect(), CONFIG_ERROR_GETTING_DEVICENAME);
  EXPECT_EQ(m_status.Count(), 0u);
}

TEST_F(InternetTest, TheEntryIsRestoredAfterTheCall) {
  ASSERT_EQ(m_config->createEntry(kPhoneEntry, u"Another modem"), 0u);
  EXPECT_EQ(Connect(), CONFIG_SUCCESS);
  std::uint32_t length = 0;
  RASENTRYW* entry = m_config->getRasEntry(kPhoneEntry, &length);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::u16string(entry->szDeviceName), u"Another modem");
  EXPECT_EQ(std::u16string(entry->szLocalPhoneNumber), u" ");
  std::free(entry);
}

// The caller ends the object while the dial waits for the phone, on the dial-up thread's
// watch: nothing hangs, nothing is left running.
TEST_F(InternetTest, UninitializeWhileADialIsInProgress) {
  sim::ModemDescription modem = PhoneModem();
  modem.delayMs = 400;
  UseModem(modem);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    StatusRecorder status;
    auto config = std::make_unique<DialupConfig>(kPhone);
    ASSERT_EQ(config->Initialize(), CONFIG_SUCCESS);
    config->SetCallbacks(status.Callback(), UserData(1), nullptr, UserData());
    std::atomic<bool> done{false};
    std::thread caller([&] {
      config->ConnectToInternet([](const UserData&) { return false; }, UserData());
      done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return status.Count() >= 1 || done.load(); }));
    EXPECT_EQ(config->Uninitialize(), CONFIG_SUCCESS);
    caller.join();
    config->DisconnectFromInternet();
    zel::ras::ResetDialling();
  }
}

}  // namespace
}  // namespace api_test
