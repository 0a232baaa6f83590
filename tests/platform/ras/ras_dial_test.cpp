// Dialling an entry over the simulated phone's modem: the answers that end a dial and their
// RAS errors, the port kept busy by a connection, the notifier thread and a hang-up while it
// dials, the status after a hang-up, the dial dialog, and the libraries as modules.
#include "platform/ras/ras_dial.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/base/win_error.h"
#include "platform/comm/serial_ports.h"
#include "platform/kernel/clock.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "platform/ras/ras_modules.h"
#include "platform/registry/test_registry.h"
#include "platform/setupapi/modem_keys.h"
#include "platform/text/wide_string.h"
#include "platform/ui/dialog_ids.h"
#include "platform/ui/scripted_presenter.h"
#include "sim/world.h"

namespace {

// Dials a phone book entry through the modem of a simulated phone and checks the error, the handle
// and the states reported. SetUp puts the phone into the world, installs its serial port and modem
// keys, and stores the entry that names the modem. Dial goes without a notifier, so its return
// value is the outcome; with Notifier, RasDialW returns early and the outcome arrives in
// g_notifications, filled on the dial's thread. A connection holds the port, so it has to be hung
// up or reset before the next dial can succeed.
constexpr sim::Address kPhone = 0x025A11C01001;
constexpr char16_t kEntry[] = u"Phone";

struct Notification {
  RASCONNSTATE state;
  DWORD error;
};
// Guards g_notifications, which the dial's thread appends to while the test polls it.
std::mutex g_lock;
std::vector<Notification> g_notifications;

// Passed to RasDialW as a plain pointer with notifier type 0, so the compiler cannot check the
// signature: it must stay message, state, error. A failed ASSERT leaves this function only, and
// the test runs on.
void Notifier(UINT message, RASCONNSTATE state, DWORD error) {
  ASSERT_EQ(message, WM_RASDIALEVENT);
  std::lock_guard<std::mutex> hold(g_lock);
  g_notifications.push_back({state, error});
}

// Returns a copy, so callers can look through it without the lock while the dial goes on adding
// states.
std::vector<Notification> Notifications() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_notifications;
}

class RasDialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      // The list is global and still holds what the previous test's dial reported.
      std::lock_guard<std::mutex> hold(g_lock);
      g_notifications.clear();
    }
    zel::ras::ResetDialling();
    UseModem(Modem());
    RASENTRYW e{};
    e.dwSize = kRasEntryShortSize;
    // The count given to lstrcpynW includes the closing zero, while the RAS_Max constants leave it
    // out; hence the + 1 here and below.
    lstrcpynW(e.szDeviceType, RASDT_Modem, RAS_MaxDeviceType + 1);
    // Must equal the friendlyName in Modem(), as this is how the entry finds its modem; a name
    // without a modem ends in ERROR_DEVICE_DOES_NOT_EXIST.
    lstrcpynW(e.szDeviceName, u"Phone modem", RAS_MaxDeviceName + 1);
    lstrcpynW(e.szLocalPhoneNumber, u"*99#", RAS_MaxPhoneNumber + 1);
    ASSERT_EQ(RasSetEntryPropertiesW(nullptr, kEntry, &e, kRasEntryShortSize, nullptr, 0), ERROR_SUCCESS);
  }
  void TearDown() override {
    // Dialling is reset first, while the ports it works over are still there.
    zel::ras::ResetDialling();
    zel::comm::RemoveSerialPorts();
  }
  static sim::ModemDescription Modem() {
    sim::ModemDescription m;
    m.port = 5;
    m.friendlyName = "Phone modem";
    // The login the phone accepts; "guess" as the password ends in ERROR_AUTHENTICATION_FAILURE.
    m.logins = {{"", "mira", "s3cret"}};
    m.delayMs = 50;
    return m;
  }
  // Also called in the middle of a test to swap the modem. The old phone goes first because the
  // new one takes the same address, and ports and modem keys are installed again to match it.
  void UseModem(const sim::ModemDescription& modem) {
    m_world->RemoveDevice(kPhone);
    sim::RemoteDevice phone;
    phone.address = kPhone;
    phone.modem = modem;
    ASSERT_TRUE(m_world->AddDevice(phone));
    zel::comm::InstallSerialPorts();
    zel::setupapi::InstallModemKeys();
  }
  // With no notifier RasDialW returns when the dial is over, so the result is the dial's own error
  // and not just that of starting it.
  static DWORD Dial(const char16_t* user, const char16_t* password, HRASCONN* connection,
                    const char16_t* entry = kEntry) {
    RASDIALPARAMSW params{};
    params.dwSize = sizeof params;
    lstrcpynW(params.szEntryName, entry, RAS_MaxEntryName + 1);
    lstrcpynW(params.szUserName, user, UNLEN + 1);
    lstrcpynW(params.szPassword, password, PWLEN + 1);
    return RasDialW(nullptr, nullptr, &params, 0, nullptr, connection);
  }

  // These members are built before SetUp and destroyed after TearDown, so both run inside the
  // test's own registry, world and clock.
  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

TEST_F(RasDialTest, TheModemsAnswerDecidesTheDial) {
  struct Case {
    const char* name;
    std::string answer;  // to the dial command; empty: the phone's own
    const char16_t* password;
    DWORD error;
  } cases[] = {
      {"connects", "", u"s3cret", ERROR_SUCCESS},
      {"wrong password", "", u"guess", ERROR_AUTHENTICATION_FAILURE},
      {"no carrier", "\r\nNO CARRIER\r\n", u"s3cret", ERROR_NO_CARRIER},
      {"busy", "\r\nBUSY\r\n", u"s3cret", ERROR_LINE_BUSY},
      {"no answer", "\r\nNO ANSWER\r\n", u"s3cret", ERROR_NO_ANSWER},
      {"error", "\r\nERROR\r\n", u"s3cret", ERROR_FROM_DEVICE},
      {"silence", "\r\n", u"s3cret", ERROR_PORT_OR_DEVICE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ModemDescription modem = Modem();
    // The key is ATD followed by the entry's number, so only the dial command gets the scripted
    // answer. A bare line end carries no result and ends in ERROR_PORT_OR_DEVICE.
    if (!c.answer.empty()) modem.answers = {{"ATD*99#", c.answer}};
    UseModem(modem);
    // Not null at the start, so a null after a failed dial must have been written by RasDialW.
    HRASCONN connection = reinterpret_cast<HRASCONN>(0x1);
    EXPECT_EQ(Dial(u"mira", c.password, &connection), c.error);
    EXPECT_EQ(connection != nullptr, c.error == ERROR_SUCCESS);
    if (connection != nullptr) {
      // Frees the port; the next case would otherwise get ERROR_DEVICE_NOT_AVAILABLE.
      EXPECT_EQ(RasHangUpW(connection), ERROR_SUCCESS);
    }
  }
}

TEST_F(RasDialTest, AConnectionKeepsThePortUntilItIsHungUp) {
  HRASCONN connection = nullptr;
  ASSERT_EQ(Dial(u"mira", u"s3cret", &connection), ERROR_SUCCESS);
  HRASCONN second = nullptr;
  // The same entry and login as above: only the port held by the first connection stands in the
  // way.
  EXPECT_EQ(Dial(u"mira", u"s3cret", &second), ERROR_DEVICE_NOT_AVAILABLE);
  RASCONNSTATUSW status{};
  status.dwSize = sizeof status;
  ASSERT_EQ(RasGetConnectStatusW(connection, &status), ERROR_SUCCESS);
  EXPECT_EQ(status.rasconnstate, RASCS_Connected);
  EXPECT_EQ(std::u16string(status.szDeviceName), u"Phone modem");
  EXPECT_EQ(RasHangUpW(connection), ERROR_SUCCESS);
  // The hang-up ends the handle's life, for the status query as well as for a second hang-up.
  EXPECT_EQ(RasGetConnectStatusW(connection, &status), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RasHangUpW(connection), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Dial(u"mira", u"s3cret", &second), ERROR_SUCCESS);
}

TEST_F(RasDialTest, AnEntryMustNameAModemThatExists) {
  HRASCONN connection = nullptr;
  EXPECT_EQ(Dial(u"mira", u"s3cret", &connection, u"Nobody"), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
  RASENTRYW e{};
  e.dwSize = kRasEntryShortSize;
  lstrcpynW(e.szDeviceType, RASDT_Modem, RAS_MaxDeviceType + 1);
  lstrcpynW(e.szDeviceName, u"Elsewhere", RAS_MaxDeviceName + 1);
  ASSERT_EQ(RasSetEntryPropertiesW(nullptr, u"Other", &e, kRasEntryShortSize, nullptr, 0), ERROR_SUCCESS);
  // The entry is found this time, but no modem bears the name it gives, hence a different error
  // from that of a missing entry.
  EXPECT_EQ(Dial(u"", u"", &connection, u"Other"), ERROR_DEVICE_DOES_NOT_EXIST);
  // The fault carries the error to report: the entry and login that connect in other tests now end
  // with ERROR_NO_ANSWER.
  m_world->SetFault(zel::ras::kDialErrorFault, std::int64_t{ERROR_NO_ANSWER});
  EXPECT_EQ(Dial(u"mira", u"s3cret", &connection), ERROR_NO_ANSWER);
}

TEST_F(RasDialTest, TheNotifierHearsEachStateOnTheDialsOwnThread) {
  RASDIALPARAMSW params{};
  params.dwSize = sizeof params;
  lstrcpynW(params.szEntryName, kEntry, RAS_MaxEntryName + 1);
  lstrcpynW(params.szUserName, u"mira", UNLEN + 1);
  lstrcpynW(params.szPassword, u"s3cret", PWLEN + 1);
  HRASCONN handle = nullptr;
  // Success only means that the dial has started; how it ends is told to the notifier.
  ASSERT_EQ(RasDialW(nullptr, nullptr, &params, 0, reinterpret_cast<void*>(&Notifier), &handle), ERROR_SUCCESS);
  ASSERT_NE(handle, nullptr);
  // Disconnected is numbered above Connected, so a dial that breaks off ends the wait too. The two
  // snapshots in the condition may differ, but the list only grows, so back() has an element once
  // the first was not empty. The wait is bounded at 10000 rounds of 10 ms, 100 seconds by the
  // clock in use.
  for (int i = 0; i < 10000 && (Notifications().empty() || Notifications().back().state < RASCS_Connected); ++i)
    Sleep(10);
  const std::vector<Notification> seen = Notifications();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().state, RASCS_OpenPort);
  EXPECT_EQ(seen.back().state, RASCS_Connected);
  RASCONNSTATUSW status{};
  status.dwSize = sizeof status;
  ASSERT_EQ(RasGetConnectStatusW(handle, &status), ERROR_SUCCESS);
  EXPECT_EQ(status.rasconnstate, RASCS_Connected);
  EXPECT_EQ(RasHangUpW(handle), ERROR_SUCCESS);
  EXPECT_EQ(RasGetConnectStatusW(handle, &status), ERROR_INVALID_HANDLE);
}

TEST_F(RasDialTest, AHangUpWhileDiallingEndsTheDialAndItsThread) {
  sim::ModemDescription slow = Modem();
  // 50 seconds per answer instead of 50 ms keeps the dial waiting on the modem when the hang-up
  // comes.
  slow.delayMs = 50'000;
  UseModem(slow);
  RASDIALPARAMSW params{};
  params.dwSize = sizeof params;
  lstrcpynW(params.szEntryName, kEntry, RAS_MaxEntryName + 1);
  HRASCONN handle = nullptr;
  ASSERT_EQ(RasDialW(nullptr, nullptr, &params, 0, reinterpret_cast<void*>(&Notifier), &handle), ERROR_SUCCESS);
  EXPECT_EQ(RasHangUpW(handle), ERROR_SUCCESS);  // returns once the dial's thread has ended
  // No lock-step is needed here: with the thread ended, nothing more can be added to the list.
  const std::vector<Notification> seen = Notifications();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().state, RASCS_Disconnected);
  EXPECT_EQ(seen.back().error, ERROR_USER_DISCONNECTION);
  HRASCONN again = nullptr;
  UseModem(Modem());
  EXPECT_EQ(Dial(u"mira", u"s3cret", &again), ERROR_SUCCESS);  // the port was given back
}

TEST_F(RasDialTest, TheDialDialogAsksOnlyWhenTheEntryPreviewsAndCanBeCancelled) {
  auto presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  zel::ui::ScopedPresenter scope(presenter);
  RASCREDENTIALSW c{};
  c.dwSize = sizeof c;
  c.dwMask = RASCM_UserName | RASCM_Password;
  lstrcpynW(c.szUserName, u"mira", UNLEN + 1);
  lstrcpynW(c.szPassword, u"s3cret", PWLEN + 1);
  ASSERT_EQ(RasSetCredentialsW(nullptr, kEntry, &c, FALSE), ERROR_SUCCESS);
  RASDIALDLG dialog{};
  dialog.dwSize = sizeof dialog;
  // A value no outcome leaves behind, so the 0 checked below was written by the call.
  dialog.dwError = 0xdeadbeef;
  // No preview: dialled at once with the stored credentials.
  EXPECT_TRUE(RasDialDlgW(nullptr, kEntry, nullptr, &dialog));
  EXPECT_EQ(dialog.dwError, 0u);
  EXPECT_TRUE(presenter->Shown().empty());
  // The dialog hands out no connection handle, so the connection it made cannot be hung up with
  // RasHangUpW and is reset instead.
  zel::ras::ResetConnections();
  zel::comm::InstallSerialPorts();
  zel::ras::StoredEntry stored;
  ASSERT_TRUE(zel::ras::FindEntry(kEntry, &stored));
  // The stored record is read, changed and written back, which keeps the device and number. It
  // goes back as a long record, so dwSize and the size argument must both say so.
  stored.entry.dwfOptions |= RASEO_PreviewUserPw;
  stored.entry.dwSize = kRasEntryLongSize;
  ASSERT_EQ(RasSetEntryPropertiesW(nullptr, kEntry, &stored.entry, kRasEntryLongSize, nullptr, 0), ERROR_SUCCESS);
  EXPECT_FALSE(RasDialDlgW(nullptr, kEntry, nullptr, &dialog));  // the presenter cancels
  // FALSE with error 0 means cancelled; a dial that failed returns FALSE with its error, as below.
  EXPECT_EQ(dialog.dwError, 0u);
  // One dialog after two calls: the first call, without the preview option, showed none.
  ASSERT_EQ(presenter->Shown().size(), 1u);
  const zel::ui::DialogModel model = presenter->Shown()[0].model;
  // The stored password must not appear as the text of a control.
  for (const zel::ui::DialogControl& control : model.controls) EXPECT_NE(control.text, u"s3cret");
  zel::ui::DialogAnswer typed;
  typed.button = IDOK;
  // The typed password takes the place of the stored "s3cret", which would have connected.
  typed.texts[zel::ras::kDialPasswordControl] = u"wrong";
  presenter->Answer(typed);
  EXPECT_FALSE(RasDialDlgW(nullptr, kEntry, nullptr, &dialog));
  EXPECT_EQ(dialog.dwError, ERROR_AUTHENTICATION_FAILURE);
  dialog.dwSize = 40;
  EXPECT_FALSE(RasDialDlgW(nullptr, kEntry, nullptr, &dialog));
  EXPECT_EQ(dialog.dwError, ERROR_INVALID_SIZE);
}

TEST_F(RasDialTest, BothLibrariesLoadWithTheirWideEntryPoints) {
  // Comes before the loads, which look the two libraries up by name.
  zel::ras::RegisterRasModules();
  const HMODULE api = LoadLibraryW(zel::ras::kRasApiLibrary);
  ASSERT_NE(api, nullptr);
  for (const char* name : {"RasEnumEntriesW", "RasEnumConnectionsW", "RasDialW", "RasHangUpW", "RasGetConnectStatusW",
                           "RasGetEntryDialParamsW", "RasGetEntryPropertiesW", "RasSetEntryPropertiesW",
                           "RasCreatePhonebookEntryW", "RasGetErrorStringW"})
    EXPECT_NE(GetProcAddress(api, name), nullptr) << name;
  const HMODULE dialogs = LoadLibraryW(zel::ras::kRasDialogLibrary);
  ASSERT_NE(dialogs, nullptr);
  EXPECT_NE(GetProcAddress(dialogs, "RasDialDlgW"), nullptr);
  FreeLibrary(api);
  FreeLibrary(dialogs);
}

}  // namespace
