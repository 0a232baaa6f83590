// The native RAS layer over the remote access libraries: loading with a missing entry point,
// the entry list growing once, modem and serial entries, the read-back of a modem entry that
// never settles, dialling with the notifier, hang-up, and the dial-up dialogs.
#include "dialup/ras_ctrl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "dialup/ras_dialogs.h"
#include "package/resource_library/resource_library.h"
#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/comm/serial_ports.h"
#include "platform/kernel/clock.h"
#include "platform/module/module_registry.h"
#include "platform/ras/ras_modules.h"
#include "platform/setupapi/modem_keys.h"
#include "platform/text/wide_string.h"
#include "platform/ui/dialog_ids.h"
#include "platform/ui/scripted_presenter.h"
#include "sim/world.h"
#include "tests/dialup/dialup_test_support.h"

namespace {

constexpr char16_t kModem[] = u"Phone modem";

// The notifier may run on another thread than the test that reads these fields, so both are used
// under the lock. lastError starts at a value that no successful notice leaves, so a 0 proves that
// Record ran.
struct Notified {
  std::mutex lock;
  std::vector<RASCONNSTATE> states;
  DWORD lastError = 0xdeadbeef;
};

// The context is the Notified given to SetDialNotify, which must outlive the registration.
void Record(void* context, UINT, RASCONNSTATE state, DWORD error) {
  auto& n = *static_cast<Notified*>(context);
  std::lock_guard<std::mutex> hold(n.lock);
  n.states.push_back(state);
  n.lastError = error;
}

// A RAS library whose entries never read back the modem they were written with.
std::atomic<int> g_writes{0};
// A null entry is the usual question for the size and is answered with "buffer too small". With a
// buffer, the call succeeds but names a device that nobody wrote, so the caller's comparison fails
// each time. The length for lstrcpynW includes the terminator, hence the + 1.
DWORD UnsettledGet(LPCWSTR, LPCWSTR, RASENTRYW* entry, LPDWORD size, LPBYTE, LPDWORD) {
  if (entry == nullptr) {
    *size = sizeof(RASENTRYW);
    return ERROR_BUFFER_TOO_SMALL;
  }
  lstrcpynW(entry->szDeviceName, u"Not yet", RAS_MaxDeviceName + 1);
  return ERROR_SUCCESS;
}
// Reports success but stores nothing, so a failure of the caller can come only from the read-back.
DWORD CountedSet(LPCWSTR, LPCWSTR, const RASENTRYW*, DWORD, LPBYTE, DWORD) {
  ++g_writes;
  return ERROR_SUCCESS;
}
DWORD NoWizard(HWND, LPCWSTR) { return ERROR_CANNOT_OPEN_PHONEBOOK; }

class RasCtrlTest : public dialuptest::DialupTest {
 protected:
  void SetUp() override {
    DialupTest::SetUp();
    // The dialling state is global, so whatever an earlier test left is cleared before this test's
    // phone and libraries are set up.
    zel::ras::ResetDialling();
    sim::RemoteDevice phone;
    phone.address = 0x025A11C01001;
    sim::ModemDescription modem;
    modem.port = 5;
    modem.friendlyName = "Phone modem";
    phone.modem = modem;
    ASSERT_TRUE(m_world->AddDevice(phone));
    zel::comm::InstallSerialPorts();
    zel::setupapi::InstallModemKeys();
    zel::ras::RegisterRasModules();
    zel::package::RegisterResourceLibrary();
  }
  // Dialling is ended first, while the ports and libraries it may use are still there. The world,
  // clock and presenter are members and live until after this method.
  void TearDown() override {
    zel::ras::ResetDialling();
    zel::comm::RemoveSerialPorts();
    zel::module::ResetModuleTable();
    DialupTest::TearDown();
  }
  sim::ScopedWorld m_world;
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
  // Built from m_presenter, so it has to be declared after it. The test keeps the shared pointer
  // to script answers and to look at what was shown.
  zel::ui::ScopedPresenter m_presenterScope{m_presenter};
};

TEST_F(RasCtrlTest, AMissingEntryPointFailsTheLoadAndAnswers12) {
  ASSERT_TRUE(zel::module::SetExportMissing(zel::ras::kRasApiLibrary, "RasEnumEntriesW", true));
  CRASCtrl ras;
  EXPECT_FALSE(ras.Load());
  // An arbitrary value that shows a failed call leaves the caller's count alone.
  DWORD count = 7;
  EXPECT_FALSE(ras.EnumEntries(&count));
  EXPECT_EQ(ras.ErrorCode(), CRASCtrl::kMissingEntryPoint);
  EXPECT_EQ(count, 7u);
  // With the whole library gone the code is the system's "module not found", which keeps this case
  // apart from a library that lacks one function.
  zel::module::UnregisterModule(zel::ras::kRasApiLibrary);
  CRASCtrl none;
  EXPECT_FALSE(none.Load());
  EXPECT_EQ(none.ErrorCode(), ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(none.ErrorText().empty());
  // System message texts usually end in a line break, which would show in a dialog, so the text
  // has to come without it.
  EXPECT_FALSE(none.ErrorText().ends_with(u"\r\n"));
}

TEST_F(RasCtrlTest, EntriesAreListedAfterTheBufferGrewOnce) {
  CRASCtrl ras;
  ASSERT_TRUE(ras.Load());
  // The names are in alphabetical order as well as in order of creation, so the check of index 2
  // does not tell which of the two the list follows.
  for (const char16_t* name : {u"Home", u"Office", u"Phone"}) ASSERT_TRUE(ras.CreateModemEntry(name, kModem, nullptr, false));
  DWORD count = 0;
  ASSERT_TRUE(ras.EnumEntries(&count));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(ras.GetEntryName(2), u"Phone");
  EXPECT_EQ(ras.GetEntryName(3), u"");  // outside the list: an empty name, not a throw
  WString device;
  ASSERT_TRUE(ras.GetEntryDeviceName(u"Office", &device));
  EXPECT_EQ(device, kModem);
  // No modem of this name is in the simulated world; the name is stored as given, without a check
  // that the device exists.
  ASSERT_TRUE(ras.SetEntryDeviceName(u"Office", u"Other modem"));
  ASSERT_TRUE(ras.GetEntryDeviceName(u"Office", &device));
  EXPECT_EQ(device, u"Other modem");
  ASSERT_TRUE(ras.CreateSerialEntry(u"Cable", u"COM1"));
  zel::ras::StoredEntry stored;
  ASSERT_TRUE(zel::ras::FindEntry(u"Cable", &stored));
  EXPECT_EQ(stored.entry.dwType, RASET_Direct);
  EXPECT_EQ(stored.entry.dwfOptions, 0x5000318u);
  ASSERT_TRUE(zel::ras::FindEntry(u"Home", &stored));
  // A modem entry has one option bit more than the serial entry above: 0x5200318 - 0x5000318 =
  // 0x200000.
  EXPECT_EQ(stored.entry.dwfOptions, 0x5200318u);
  // The entry was created with a null number, which is stored as one blank and not as an empty
  // string.
  EXPECT_EQ(std::u16string(stored.entry.szLocalPhoneNumber), u" ");
  WCHAR number[5] = u"xxxx";
  // The blank and its terminator need two characters. With room for one the call fails instead of
  // cutting the number short.
  EXPECT_FALSE(ras.GetEntryDialParams(u"Home", nullptr, 0, nullptr, 0, number, 1));  // no room for " "
  EXPECT_TRUE(ras.GetEntryDialParams(u"Home", nullptr, 0, nullptr, 0, number, 5));
  EXPECT_EQ(std::u16string(number), u" ");
}

TEST_F(RasCtrlTest, AModemEntryThatNeverReadsBackIsWrittenTenTimesThenFails) {
  // A global counter, which would otherwise go on from an earlier run in the same process.
  g_writes = 0;
  // Takes the place of the library that SetUp registered. Reading, writing and the wizard are
  // replaced; the other names lead to the usual functions, because Load fails when an entry point
  // is missing.
  zel::module::RegisterModule(zel::ras::kRasApiLibrary,
                              {{"RasEnumEntriesW", zel::module::AsFarProc(&RasEnumEntriesW)},
                               {"RasEnumConnectionsW", zel::module::AsFarProc(&RasEnumConnectionsW)},
                               {"RasDialW", zel::module::AsFarProc(&RasDialW)},
                               {"RasHangUpW", zel::module::AsFarProc(&RasHangUpW)},
                               {"RasGetConnectStatusW", zel::module::AsFarProc(&RasGetConnectStatusW)},
                               {"RasGetEntryDialParamsW", zel::module::AsFarProc(&RasGetEntryDialParamsW)},
                               {"RasGetEntryPropertiesW", zel::module::AsFarProc(&UnsettledGet)},
                               {"RasSetEntryPropertiesW", zel::module::AsFarProc(&CountedSet)},
                               {"RasCreatePhonebookEntryW", zel::module::AsFarProc(&NoWizard)},
                               {"RasGetErrorStringW", zel::module::AsFarProc(&RasGetErrorStringW)}});
  CRASCtrl ras;
  ASSERT_TRUE(ras.Load());
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(ras.CreateModemEntry(u"Phone", kModem, u"*99#", false));
  EXPECT_EQ(g_writes.load(), CRASCtrl::kModemEntryChecks);
  // Ten attempts with a wait of 1,000 ms between them make nine waits, 9,000 ms in all; there is
  // none after the last attempt. The time is read from the fixture's manual clock.
  EXPECT_EQ(GetTickCount64() - start, 9'000u);
}

TEST_F(RasCtrlTest, DialNotifiesAndHangUpWaitsUntilTheHandleIsGone) {
  CRASCtrl ras;
  ASSERT_TRUE(ras.Load());
  ASSERT_TRUE(ras.CreateModemEntry(u"Phone", kModem, u"*99#", false));
  Notified notified;
  // The notifier is set for the class and not for one object, so it has to be taken back before
  // notified goes out of scope.
  CRASCtrl::SetDialNotify(&Record, &notified);
  HRASCONN connection = nullptr;
  ASSERT_TRUE(ras.Dial(u"Phone", u"", u"", &connection));
  // Dial returns before the connection is up, so the test looks for the final state up to 1,000
  // times, 10 ms apart, and gives up after that.
  for (int i = 0; i < 1000; ++i) {
    {
      // The lock is held for the look alone. Kept during the Sleep, it would hold up Record and
      // the state would hardly change.
      std::lock_guard<std::mutex> hold(notified.lock);
      // RASCS_Disconnected is greater than RASCS_Connected, so a failed dial ends the loop as
      // well; the check below then tells the two apart.
      if (!notified.states.empty() && notified.states.back() >= RASCS_Connected) break;
    }
    Sleep(10);
  }
  {
    std::lock_guard<std::mutex> hold(notified.lock);
    ASSERT_FALSE(notified.states.empty());
    EXPECT_EQ(notified.states.back(), RASCS_Connected);
    EXPECT_EQ(notified.lastError, 0u);
  }
  CRASCtrl::SetDialNotify(nullptr, nullptr);
  // RAS ends a connection some time after the request. The status is asked for right after this
  // call, without a wait, so HangUp itself must have waited until the handle became invalid.
  EXPECT_TRUE(ras.HangUp(connection));
  RASCONNSTATUSW status{};
  // The call reads the structure's size from this field and refuses it when it is not set.
  status.dwSize = sizeof status;
  EXPECT_EQ(RasGetConnectStatusW(connection, &status), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(ras.HangUp(connection));  // RAS no longer knows it: nothing to do
  EXPECT_TRUE(ras.HangUp(reinterpret_cast<HRASCONN>(0x7777)));
}

TEST_F(RasCtrlTest, TheDialDialogIsTheSystemsAndCancelIsNoError) {
  CRASCtrl ras;
  ASSERT_TRUE(ras.Load());
  ASSERT_TRUE(ras.CreateModemEntry(u"Phone", kModem, u"*99#", false));
  EXPECT_EQ(ras.DialDlg(u"Phone", nullptr), 0u);  // the presenter cancels the preview
  // A result of 0 means cancelled or failed; the error code is what separates them, and it has to
  // be 0 for a cancel.
  EXPECT_EQ(ras.ErrorCode(), 0u);
  ASSERT_EQ(m_presenter->Shown().size(), 1u);
  zel::ui::DialogAnswer dial;
  dial.button = IDOK;
  // The answer is queued for the next dialog, so it must be given before DialDlg. Without one, as
  // above, the presenter cancels.
  m_presenter->Answer(dial);
  EXPECT_EQ(ras.DialDlg(u"Phone", nullptr), 1u);
}

TEST_F(RasCtrlTest, TheDialogsShowTheirTextsAndEndAsTheUserAnswers) {
  // An empty message is replaced by a general sentence, so the user never faces a blank box; a
  // given text is shown unchanged.
  CRasErrorDialog empty(u"", 20200);
  empty.DoModal();
  EXPECT_EQ(empty.Dialog().ControlText(CRasErrorDialog::kMessageControl), u"The connection could not be established.");
  CRasErrorDialog given(u"No carrier.", 20200);
  given.DoModal();
  EXPECT_EQ(given.Dialog().ControlText(CRasErrorDialog::kMessageControl), u"No carrier.");

  CRasDialDlg login(u"mira", u"s3cret", u"Phone", 20000);
  zel::ui::DialogAnswer typed;
  typed.button = IDOK;
  // Only the password is typed. The user name keeps the value from the constructor, while the
  // typed password replaces the stored one.
  typed.texts[CRasDialDlg::kPasswordControl] = u"typed";
  m_presenter->Answer(typed);
  EXPECT_EQ(login.DoModal(), CBtDialog::kEndedOk);
  EXPECT_EQ(login.m_strUserName, u"mira");
  EXPECT_EQ(login.m_strPassword, u"typed");
  // The stored password must not appear as the text of any control, even though the dialog was
  // given it.
  const zel::ui::DialogModel shown = m_presenter->Shown().back().model;
  for (const zel::ui::DialogControl& c : shown.controls) EXPECT_NE(c.text, u"s3cret");

  // The dialog gets a pointer to the caller's flag. Cancelling writes 0 there, which is how a dial
  // in progress can learn that it should stop.
  DWORD going = 5;
  CProgressDialog progress(&going, 20100);
  EXPECT_EQ(progress.DoModal(), CBtDialog::kEndedCancel);  // the presenter cancels
  EXPECT_EQ(going, 0u);
  EXPECT_FALSE(progress.Going());
  EXPECT_EQ(progress.Dialog().ControlText(CProgressDialog::kStatusControl), u"Cancelling the connection...");
  // Without the RAS library the dialog does not run: the result is -1, not "cancelled", and the
  // flag keeps its 5, so the caller does not take it for the user's wish.
  zel::module::UnregisterModule(zel::ras::kRasApiLibrary);
  DWORD other = 5;
  CProgressDialog unloaded(&other, 20100);
  EXPECT_EQ(unloaded.DoModal(), -1);
  EXPECT_EQ(other, 5u);
}

}  // namespace
