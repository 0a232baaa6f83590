// The Find-Me alert against simulated tags on the manual clock: the dialog's states and
// buttons, the level writes and registrations the tag sees, closing while the worker runs,
// the table limit, the start-failure path, and the stack server closing the dialog.
#include "desktop/alert_dlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "config/device_settings.h"
#include "core/resource_module.h"
#include "package/le_api/le_api.h"
#include "platform/kernel/clock.h"
#include "platform/module/module_registry.h"
#include "platform/registry/registry.h"
#include "platform/registry/test_registry.h"
#include "platform/text/format.h"
#include "platform/ui/scripted_presenter.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "sim/gatt_server.h"
#include "sim/world.h"

namespace {

// Drives the Find-Me alert from start to close and checks it from two sides: what the presenter
// saw of the dialog and which calls the simulated GATT server logged. StartFindMeAlert brings up a
// dialog, and a worker then registers with the tag and writes alert levels on timers. Those
// threads run in real time while their timers follow a manual clock. A test therefore first waits
// for an effect with WaitFor and only then moves the clock with AdvanceTimer; moving it too early
// would pass before the timer was set. The GATT server is shared by the whole process and is reset
// around every test.
constexpr sim::Address kTag = 0x00A0C6112233;
// The same address as kTag, highest byte first; the two must be changed together.
constexpr BYTE kTagBda[6] = {0x00, 0xA0, 0xC6, 0x11, 0x22, 0x33};

// Polls in real milliseconds, not on the manual clock, because the dialog and worker threads need
// real time to run. Returns as soon as the condition holds.
bool WaitFor(const std::function<bool()>& done, int realMs = 10000) {
  for (int i = 0; i < realMs; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Checks once more, so a state reached during the last sleep still counts.
  return done();
}

// Lists the first byte of each successful write, in call order. Failed writes are left out, so
// tests that count attempts read the server's Write calls instead.
std::vector<std::uint8_t> WrittenLevels() {
  std::vector<std::uint8_t> levels;
  for (const auto& c : sim::TheGattServer().Calls(sim::GattOp::Write))
    if (c.result == sim::kGattOk && !c.value.empty()) levels.push_back(c.value.front());
  return levels;
}

class AlertDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::TheGattServer().Reset();
    zel::package::RegisterLeLibrary();
    SetAppsInstanceHandle(reinterpret_cast<HINSTANCE>(0x400000));
    m_presenter = std::make_shared<zel::ui::ScriptedPresenter>();
    m_scope = std::make_unique<zel::ui::ScopedPresenter>(m_presenter);
  }
  // Dialogs are closed first, while the presenter, the LE library and the server their threads use
  // are still in place. The clock, world and registry are members and outlive this method.
  void TearDown() override {
    CloseAll();
    m_scope.reset();
    zel::package::UnregisterLeLibrary();
    SetAppsInstanceHandle(nullptr);
    sim::TheGattServer().Reset();
  }

  // Makes the tag known twice: as a device in the simulated world and as a saved device record.
  // The ASSERT macros return without a value, so this helper has to stay void.
  void AddTag(sim::Address address, const char* name, bool reachable = true) {
    sim::RemoteDevice tag;
    tag.address = address;
    tag.name = name;
    tag.lowEnergy = true;
    tag.paired = true;
    tag.gatt = sim::FindMeTag(87);
    tag.gatt->reachable = reachable;
    ASSERT_TRUE(m_world->AddDevice(tag));
    BYTE bda[6];
    // Takes the highest byte first: for kTag, i = 0 shifts by 40 and gives 0x00, i = 1 shifts by
    // 32 and gives 0xA0, i = 5 shifts by 0 and gives 0x33.
    for (int i = 0; i < 6; ++i) bda[i] = static_cast<BYTE>(address >> (8 * (5 - i)));
    const WString key = zel::text::FormatW(u"%02x:%02x:%02x:%02x:%02x:%02x", bda[0], bda[1], bda[2], bda[3], bda[4], bda[5]);
    const BYTE cod[3] = {0, 0, 0};
    CBTDevCfg record(key.c_str(), cod, name);
    ASSERT_EQ(record.Save(), ERROR_SUCCESS);
  }

  // The last state the presenter saw of the dialog.
  zel::ui::LiveDialogState Last() const {
    // Before any update a default state is returned, so callers can poll without checking for an
    // empty list.
    auto updates = m_presenter->LiveUpdates();
    return updates.empty() ? zel::ui::LiveDialogState{} : updates.back();
  }
  // Compares the whole instruction, including the trailing "\r" some texts carry, and only the
  // first button.
  bool Shows(const std::u16string& instruction, const std::u16string& button) const {
    const auto s = Last();
    return s.model.instruction == instruction && !s.model.buttons.empty() && s.model.buttons[0].text == button;
  }
  // The dialog has gone and its thread has freed the instance (the presenter hears the close last).
  bool Closed() const { return Last().phase == zel::ui::LiveDialogState::Phase::Closed; }
  // Lets the worker's timer of `ms` come due, once both the dialog thread (its callback timer)
  // and the worker (its own timer) wait on the clock.
  void AdvanceTimer(ULONGLONG ms) {
    // With fewer than two waiters the worker may not have set its timer yet, and one set after the
    // advance would count from the later time and not come due.
    ASSERT_TRUE(zel::clock::WaitForTimedWaiters(2));
    m_clock.Advance(ms);
  }
  void CloseAll() {
    // One dialog can appear in many updates, so it may get WM_CLOSE several times; windows already
    // gone are skipped. Another round catches a dialog whose window was not yet listed. The rounds
    // are limited so that a stuck dialog cannot hang the teardown.
    for (int round = 0; round < 3 && AlertDialogCount() > 0; ++round) {
      for (const auto& s : m_presenter->LiveUpdates())
        if (IsWindow(s.dialog)) PostMessageW(s.dialog, WM_CLOSE, 0, 0);
      WaitFor([] { return AlertDialogCount() == 0; }, 3000);
    }
  }

  zel::registry::ScopedTestRegistry m_registry;
  sim::ScopedWorld m_world;
  zel::clock::ScopedManualClock m_clock;
  std::shared_ptr<zel::ui::ScriptedPresenter> m_presenter;
  std::unique_ptr<zel::ui::ScopedPresenter> m_scope;
};

TEST_F(AlertDlgTest, ReachableTagIsAlertedThenSilencedAndReleasedOnClose) {
  AddTag(kTag, "Tag");
  ASSERT_EQ(StartFindMeAlert(kTagBda), 0u);
  // Read without waiting: a successful start returns only after the presenter has seen the dialog.
  EXPECT_EQ(m_presenter->LiveUpdates().front().model.instruction, u"Trying to connect to the Tag.\r");
  EXPECT_EQ(m_presenter->LiveUpdates().front().model.caption, u"Find Device");
  ASSERT_TRUE(WaitFor([] { return sim::TheGattServer().Calls(sim::GattOp::Register).size() == 1; }));
  AdvanceTimer(10);  // the alert is sent at once (1 ms, as the window timer rounds it)
  ASSERT_TRUE(WaitFor([&] { return Shows(u"Tag is connected, alert has been sent.", u"Done"); }));
  EXPECT_EQ(WrittenLevels(), (std::vector<std::uint8_t>{ALERT_LEVEL_HIGH}));
  EXPECT_FALSE(Last().marquee);
  EXPECT_EQ(Last().position, 1);
  const auto write = sim::TheGattServer().Calls(sim::GattOp::Write).front();
  EXPECT_EQ(write.service, sim::kGattImmediateAlertService);
  EXPECT_EQ(write.characteristic, sim::kGattAlertLevel);
  EXPECT_EQ(write.extra, (std::vector<std::uint32_t>{0, 0, 1}));
  EXPECT_EQ(FindAlertDialog(kTagBda)->m_nDisplayState.load(), ALERT_DISPLAY_CONNECTED);

  AdvanceTimer(ALERT_RETRY_ALERT_MS);  // re-sent every 10 s while open
  ASSERT_TRUE(WaitFor([] { return WrittenLevels().size() == 2; }));

  PostMessageW(Last().dialog, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return Closed(); }));
  EXPECT_EQ(AlertDialogCount(), 0);
  // The two 2s are the alert and its repeat, the 0 is the silencing write made on closing.
  EXPECT_EQ(WrittenLevels(), (std::vector<std::uint8_t>{2, 2, 0}));
  EXPECT_EQ(sim::TheGattServer().AlertLevel(kTag), std::optional<std::uint8_t>(0));
  EXPECT_EQ(sim::TheGattServer().OpenRegistrations(), 0u);
  const auto calls = sim::TheGattServer().Calls();
  EXPECT_EQ(calls.back().op, sim::GattOp::Deregister);  // No Alert is written before the release
  EXPECT_EQ(Last().phase, zel::ui::LiveDialogState::Phase::Closed);
}

// Registering works even for a tag out of range; it is the write that reports not connected. The
// worker then releases the registration and starts over with a new one.
TEST_F(AlertDlgTest, UnreachableTagShowsCannotConnectAndRegistersAgainEveryTwoSeconds) {
  AddTag(kTag, "Tag", false);
  ASSERT_EQ(StartFindMeAlert(kTagBda), 0u);
  ASSERT_TRUE(WaitFor([] { return sim::TheGattServer().Calls(sim::GattOp::Register).size() == 1; }));
  AdvanceTimer(10);
  ASSERT_TRUE(WaitFor([&] { return Shows(u"Cannot connect to the Tag\r", u"Close"); }));
  EXPECT_EQ(sim::TheGattServer().Calls(sim::GattOp::Write).front().result, sim::kGattNotConnected);
  EXPECT_EQ(sim::TheGattServer().OpenRegistrations(), 0u);  // released after the failed write
  AdvanceTimer(ALERT_RETRY_SHORT_MS);
  ASSERT_TRUE(WaitFor([] { return sim::TheGattServer().Calls(sim::GattOp::Register).size() == 2; }));
  // The tag comes into range: the next write goes through.
  m_world->UpdateDevice(kTag, [](sim::RemoteDevice& d) { d.gatt->reachable = true; });
  // The new registration is followed by the same short timer as the first one before the level is
  // written.
  AdvanceTimer(10);
  ASSERT_TRUE(WaitFor([&] { return Shows(u"Tag is connected, alert has been sent.", u"Done"); }));
}

TEST_F(AlertDlgTest, RegistrationFailureShowsCannotConnect) {
  AddTag(kTag, "Tag");
  // The code is above 0x7FFFFFFF, so it is given as a 64-bit value to stay positive.
  m_world->SetFault("gatt.register.error", std::int64_t{0x80070015});
  ASSERT_EQ(StartFindMeAlert(kTagBda), 0u);
  // No timer is advanced here: the failure shows as soon as registering fails, and no write
  // follows.
  ASSERT_TRUE(WaitFor([&] { return Shows(u"Cannot connect to the Tag\r", u"Close"); }));
  EXPECT_TRUE(sim::TheGattServer().Calls(sim::GattOp::Write).empty());
}

TEST_F(AlertDlgTest, OtherWriteFailureShowsTryingAndWritesAgain) {
  AddTag(kTag, "Tag");
  m_world->SetFault("gatt.write.error", std::int64_t{0x80070057});
  ASSERT_EQ(StartFindMeAlert(kTagBda), 0u);
  ASSERT_TRUE(WaitFor([] { return sim::TheGattServer().Calls(sim::GattOp::Register).size() == 1; }));
  AdvanceTimer(10);
  // Counts the attempt itself; WrittenLevels would stay empty because the write fails.
  ASSERT_TRUE(WaitFor([] { return sim::TheGattServer().Calls(sim::GattOp::Write).size() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return Shows(u"Trying to connect to the Tag.\r", u"Cancel"); }));
  EXPECT_EQ(sim::TheGattServer().OpenRegistrations(), 1u);  // kept: only the write is retried
  AdvanceTimer(ALERT_RETRY_SHORT_MS);
  ASSERT_TRUE(WaitFor([] { return sim::TheGattServer().Calls(sim::GattOp::Write).size() == 2; }));
}

TEST_F(AlertDlgTest, SecondStartRaisesTheOpenDialogWithoutRegisteringAgain) {
  AddTag(kTag, "Tag");
  ASSERT_EQ(StartFindMeAlert(kTagBda), 0u);
  // The worker registers on its own thread, so without this wait the count of 1 below could be
  // read too early.
  ASSERT_TRUE(WaitFor([] { return sim::TheGattServer().Calls(sim::GattOp::Register).size() == 1; }));
  ASSERT_EQ(StartFindMeAlert(kTagBda), 0u);
  EXPECT_EQ(GetForegroundWindow(), FindAlertDialog(kTagBda)->m_hWnd.load());
  EXPECT_EQ(AlertDialogCount(), 1);
  EXPECT_EQ(sim::TheGattServer().Calls(sim::GattOp::Register).size(), 1u);
}

TEST_F(AlertDlgTest, TwentyFirstAlertFailsAndAFreedEntryIsReused) {
  BYTE bda[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x00};
  for (int i = 0; i < kMaxAlertDialogs; ++i) {
    // These addresses have no device record or simulated tag; a dialog opens for them all the same
    // and takes a table entry.
    bda[5] = static_cast<BYTE>(i + 1);
    ASSERT_EQ(StartFindMeAlert(bda), 0u) << i;
  }
  // Must differ from the addresses already open, since starting one of those again raises its
  // dialog and returns 0.
  bda[5] = 0x77;
  EXPECT_EQ(StartFindMeAlert(bda), 1u);
  EXPECT_EQ(AlertDialogCount(), kMaxAlertDialogs);
  bda[5] = 3;
  PostMessageW(FindAlertDialog(bda)->m_hWnd.load(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([] { return AlertDialogCount() == kMaxAlertDialogs - 1; }));
  bda[5] = 0x77;
  EXPECT_EQ(StartFindMeAlert(bda), 0u);
  // The high-water mark has not moved, so the new alert took the entry freed by address 3 and did
  // not extend the table.
  EXPECT_EQ(AlertDialogHighWater(), kMaxAlertDialogs);
}

// Without the apps instance handle the worker window cannot be made: Start fails after the
// dialog was up, and the instance is freed once, by the dialog thread (ASan sees any reuse).
TEST_F(AlertDlgTest, StartFailureAfterTheDialogExistsFreesTheInstanceOnce) {
  AddTag(kTag, "Tag");
  SetAppsInstanceHandle(nullptr);
  EXPECT_EQ(StartFindMeAlert(kTagBda), 1u);
  // Checked without waiting: by the time the failed start returns, the entry is gone and the
  // presenter has heard the close.
  EXPECT_EQ(AlertDialogCount(), 0);
  EXPECT_EQ(FindAlertDialog(kTagBda), nullptr);
  ASSERT_FALSE(m_presenter->LiveUpdates().empty());
  EXPECT_EQ(m_presenter->LiveUpdates().back().phase, zel::ui::LiveDialogState::Phase::Closed);
  SetAppsInstanceHandle(reinterpret_cast<HINSTANCE>(0x400000));
  EXPECT_EQ(StartFindMeAlert(kTagBda), 0u);  // the device can be alerted again
}

TEST_F(AlertDlgTest, StackServerGoingDownClosesTheDialogAndSilencesTheTag) {
  AddTag(kTag, "Tag");
  ASSERT_EQ(StartFindMeAlert(kTagBda), 0u);
  ASSERT_TRUE(WaitFor([] { return sim::TheGattServer().Calls(sim::GattOp::Register).size() == 1; }));
  AdvanceTimer(10);
  // The alert has to be sounding first, or the silencing write at the end would prove nothing.
  ASSERT_TRUE(WaitFor([] { return WrittenLevels().size() == 1; }));
  // Registering the same message name gives the same number throughout the session, so the
  // broadcast reaches the dialog without a shared constant.
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageA("WM_Stackserver_Down"), 0, 0);
  ASSERT_TRUE(WaitFor([&] { return Closed(); }));
  EXPECT_EQ(AlertDialogCount(), 0);
  EXPECT_EQ(WrittenLevels().back(), ALERT_LEVEL_NONE);
}

TEST_F(AlertDlgTest, ConnectCallbackChecksItsInstanceAndAddress) {
  AddTag(kTag, "Tag", false);
  ASSERT_EQ(StartFindMeAlert(kTagBda), 0u);
  CAlertDlg* dialog = FindAlertDialog(kTagBda);
  ASSERT_NE(dialog, nullptr);
  const ULONGLONG other = 0x112233445566;
  int notAnInstance = 0;
  // The pointer leads to a plain int, so the callback has to find it among the open dialogs before
  // using it; reading it as a dialog would run past the variable. The next call has a real dialog
  // but another device's address.
  CAlertDlg::OnGattConnectCallback(&notAnInstance, &kTag, TRUE);
  CAlertDlg::OnGattConnectCallback(dialog, &other, TRUE);
  // The enumeration finds the worker window by its address text.
  AlertWindowSearch search{u"00:a0:c6:11:22:33", nullptr};
  EnumWindows(&fnEnumFindDeviceWnd, reinterpret_cast<LPARAM>(&search));
  EXPECT_EQ(search.hFound, dialog->m_hAuxWnd.load());
  // Without a search record the function returns FALSE, which ends an enumeration.
  EXPECT_FALSE(fnEnumFindDeviceWnd(search.hFound, 0));
  ASSERT_TRUE(WaitFor([] { return sim::TheGattServer().Calls(sim::GattOp::Register).size() == 1; }));
  m_world->UpdateDevice(kTag, [](sim::RemoteDevice& d) { d.gatt->reachable = true; });
  const ULONGLONG tag = kTag;
  // The clock never moves in this test, so the alert that follows comes from this callback and not
  // from the worker's timer.
  CAlertDlg::OnGattConnectCallback(dialog, &tag, TRUE);
  ASSERT_TRUE(WaitFor([&] { return Shows(u"Tag is connected, alert has been sent.", u"Done"); }));
  EXPECT_EQ(dialog->AlertState.load(), 1u);
}

struct LevelCase {
  std::optional<DWORD> stored;
  BYTE expected;
};

// Only the lowest byte counts: 0x0102 gives 2. The byte is not limited to the known levels, so 7
// comes back as 7, and the default of 2 is used only when no value is stored.
TEST(AlertLevelTest, LowestByteOfTheStoredValueOrTheDefault) {
  zel::registry::ScopedTestRegistry registry;
  const LevelCase cases[] = {{std::nullopt, 2}, {1, 1}, {0, 0}, {0x0102, 2}, {0x07, 7}};
  for (const LevelCase& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Veltrix\\BTConfig\\General", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The cases share one key, so a case without a stored value deletes what an earlier one may
    // have left. In the first case there is nothing to delete, and that result is ignored.
    if (c.stored)
      RegSetValueExW(key, u"FindMeAlertLevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*c.stored), sizeof(DWORD));
    else
      RegDeleteValueW(key, u"FindMeAlertLevel");
    RegCloseKey(key);
    EXPECT_EQ(ReadRegistry_AlertLevel(2), c.expected) << (c.stored ? *c.stored : 0xFFFF);
  }
}

}  // namespace
