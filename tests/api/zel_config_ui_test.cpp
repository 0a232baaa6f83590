// The members that reach other programs and windows: the help pane topic, the device program's
// start, the device selection, the tray's wait window, the send flow's close event, strings
// named in the registry, the control panel's menu texts and the icon cache.
#include <chrono>
#include <cstring>
#include <thread>

#include "api/menu_template.h"
#include "api/zel_config_state.h"
#include "package/device_program/device_program.h"
#include "package/tray/tray_window.h"
#include "platform/com/help_pane.h"
#include "platform/kernel/sync.h"
#include "platform/module/module_registry.h"
#include "platform/process/process.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/shell_namespace.h"
#include "platform/text/format.h"
#include "platform/window/injection.h"
#include "tests/api/api_test_world.h"
#include "tests/config/config_test_support.h"

namespace api_test {
namespace {

using namespace orvapiM;

constexpr char16_t kStringsKey[] = u"Software\\Veltrix\\Strings";

// A menu template: one pop-up holding the items (id, text); the last item ends it.
std::vector<BYTE> MenuTemplate(const std::vector<std::pair<WORD, std::u16string>>& items) {
  // The template header: two zero words, the version and the offset to the first item. A later
  // test damages each of them.
  std::vector<BYTE> bytes = {0, 0, 0, 0};
  // Words are stored low byte first, so 0x0090 becomes the bytes 90 00.
  auto word = [&](WORD w) {
    bytes.push_back(static_cast<BYTE>(w));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  };
  auto text = [&](const std::u16string& t) {
    for (char16_t c : t) word(c);
    word(0);
  };
  // 0x0010 marks a pop-up and 0x0080 the last item of its level. A pop-up has no id, so its text
  // follows the flags directly.
  word(0x0010 | 0x0080);
  text(u"&File");
  for (size_t i = 0; i < items.size(); ++i) {
    // The end flag goes on the last item, so the list needs at least one entry: an empty one would
    // leave the pop-up without an end.
    word(i + 1 == items.size() ? 0x0080 : 0);
    word(items[i].first);
    text(items[i].second);
  }
  return bytes;
}

class UiMembersTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    zel::com::ClearHelpPaneTopics();
    zel::shell::ClearShellExecuteCalls();
  }
  void TearDown() override {
    // One test unregisters the help pane class. Registering it after every test keeps that from
    // reaching the next.
    zel::com::RegisterComClass(CLSID_HxHelpPane, zel::com::kHelpPaneContexts, zel::com::CreateHelpPane);
    zel::com::ClearHelpPaneTopics();
    ApiTest::TearDown();
  }
  static void SetString(const std::u16string& name, const std::u16string& value, DWORD type = REG_SZ) {
    config_test::SetValue(HKEY_LOCAL_MACHINE, kStringsKey, name, type, config_test::WideBytes(value, true));
  }
};

TEST_F(UiMembersTest, ShowHelpShowsTheTopicOfTheDevicesType) {
  struct Case {
    std::uint32_t cod;
    const char16_t* topic;
  };
  // The topic follows from the class of device: bits 8 to 12 are the major class, bits 2 to 7 the
  // minor one. 0x000210 has major 2 (phone) and minor 4, which gives the modem topic, while
  // 0x5A020C has major 2 and minor 3 and gives the phone topic. Major 5 in 0x000540 has no topic
  // of its own, and the spaces around "Unknown" are part of the expected text.
  const Case cases[] = {{0x5A020C, u"QNTR_Phone_Ops_Settings"},   {0x000210, u"QNTR_Modem_Ops_Settings"},
                        {0x000110, u"QNTR_PDA_Ops_Settings"},     {0x00010C, u"QNTR_Computer_Ops_Settings"},
                        {0x000104, u"QNTR_Computer_Ops_Settings"}, {0x240404, u"QNTR_Headset_Ops_Settings"},
                        {0x000418, u"QNTR_Headset_Ops_Settings"}, {0x000620, u"QNTR_Camera_Ops_Settings"},
                        {0x000540, u"QNTR_ Unknown _Ops_Settings"}};
  ZELConfig config(kHeadset);
  std::vector<std::u16string> expected;
  for (const Case& c : cases) {
    // The class changes while the same instance is in use, so ShowHelp has to read it again on
    // each call.
    m_world->UpdateDevice(kHeadset, [&](sim::RemoteDevice& d) { d.classOfDevice = c.cod; });
    config.ShowHelp();
    expected.push_back(std::u16string(u"mshelp://OEM/?id=") + c.topic);
  }
  EXPECT_EQ(zel::com::HelpPaneTopics(), expected);
}

TEST_F(UiMembersTest, WithoutTheHelpPaneShowHelpShowsNothing) {
  // The assertion makes sure the class was there to remove. TearDown registers it again.
  ASSERT_TRUE(zel::com::UnregisterComClass(CLSID_HxHelpPane));
  ZELConfig config(kPhone);
  config.ShowHelp();
  EXPECT_TRUE(zel::com::HelpPaneTopics().empty());
}

TEST_F(UiMembersTest, LaunchDeviceUIOpensTheDeviceProgramWithTheAddress) {
  ZELConfig config(kPhone);
  // Without the installation's settings there is no program to open.
  config.launchDeviceUI();
  EXPECT_TRUE(zel::shell::ShellExecuteCalls().empty());
  config_test::SetValue(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", u"INSTALLDIR", REG_SZ,
                        config_test::WideBytes(u"C:\\Program Files\\Veltrix\\", true));
  // The same instance now finds the directory, so the setting is read at launch and not when the
  // instance is constructed.
  config.launchDeviceUI();
  const auto calls = zel::shell::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, u"open");
  EXPECT_EQ(calls[0].file, u"C:\\Program Files\\Veltrix\\ZELUIExt.exe");
  // The leading space is part of the expected text. The address is twelve lower-case hex digits
  // without colons.
  EXPECT_EQ(calls[0].parameters, u" /deviceAddr=025a11c01001");
  EXPECT_EQ(calls[0].directory, u"C:\\Program Files\\Veltrix\\");
  EXPECT_EQ(calls[0].showCommand, SW_SHOWNORMAL);
}

TEST_F(UiMembersTest, LaunchDeviceUIStartsTheDeviceProgramForTheDevice) {
  zel::package::ClearDeviceProgramRuns();
  zel::package::RegisterDeviceProgram();
  WriteHostFile("Program Files/Veltrix/ZELUIExt.exe", "MZ");
  config_test::SetValue(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", u"INSTALLDIR", REG_SZ,
                        config_test::WideBytes(u"C:\\Program Files\\Veltrix\\", true));
  ZELConfig config(kPhone);
  config.launchDeviceUI();
  ASSERT_EQ(zel::shell::ShellExecuteCalls().size(), 1u);
  EXPECT_EQ(zel::shell::ShellExecuteCalls()[0].result, SHELL_EXECUTE_OPENED);
  std::vector<zel::package::DeviceProgramRun> runs;
  // The program runs on its own after the launch returns, so the test polls for its record,
  // sleeping 1 ms up to 10000 times, about ten seconds at least.
  for (int i = 0; i < 10000 && runs.empty(); ++i) {
    runs = zel::package::DeviceProgramRuns();
    if (runs.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(runs.size(), 1u);
  // The bytes keep the order of the text: 025a11c01001 becomes 02 5A 11 C0 10 01.
  EXPECT_EQ(runs[0].deviceAddress, (std::vector<BYTE>{0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01}));
  EXPECT_EQ(runs[0].currentDirectory, u"C:\\Program Files\\Veltrix\\");
}

TEST_F(UiMembersTest, TheDeviceProgramRecordsTheDeviceItWasStartedFor) {
  zel::package::ClearDeviceProgramRuns();
  zel::package::RegisterDeviceProgram();
  WriteHostFile("Program Files/Veltrix/ZELUIExt.exe", "MZ");
  struct Case {
    std::u16string commandLine;
    std::optional<std::vector<BYTE>> address;
    DWORD exitCode;
  };
  // One valid address and three refused command lines: eleven digits, a twelfth character that
  // isn't hex, and no address at all.
  const Case cases[] = {
      {u"\"C:\\Program Files\\Veltrix\\ZELUIExt.exe\" /deviceAddr=025a11c01001",
       std::vector<BYTE>{0x02, 0x5A, 0x11, 0xC0, 0x10, 0x01}, 0},
      {u"ZELUIExt.exe /deviceAddr=025a11c0100", std::nullopt, ERROR_INVALID_PARAMETER},
      {u"ZELUIExt.exe /deviceAddr=025a11c0100z", std::nullopt, ERROR_INVALID_PARAMETER},
      {u"ZELUIExt.exe", std::nullopt, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // CreateProcessW may write to its command line, so it gets a copy that can be changed.
    std::u16string line = c.commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, u"C:\\Program Files\\Veltrix",
                               &startup, &process));
    // The exit code is final only once the process has ended. Before that, GetExitCodeProcess
    // reports STILL_ACTIVE.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, c.exitCode);
    // The caller owns both the process and the thread handle, and each has to be closed.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  const auto runs = zel::package::DeviceProgramRuns();
  // Refused command lines are recorded too, with no address, so there are as many runs as cases.
  ASSERT_EQ(runs.size(), std::size(cases));
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].commandLine, cases[i].commandLine);
    EXPECT_EQ(runs[i].deviceAddress, cases[i].address) << i;
  }
  EXPECT_EQ(runs[0].currentDirectory, u"C:\\Program Files\\Veltrix");
}

TEST_F(UiMembersTest, ConnectToAnotherDeviceOffersOnlyNewDevices) {
  EXPECT_EQ(ZELConfig::ConnectToAnotherDevice(), CONFIG_SUCCESS);
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  // A single choice is offered, so the devices that are already known have been left out.
  ASSERT_EQ(shown[0].model.radios.size(), 1u);
  EXPECT_EQ(shown[0].model.radios[0].text, u"Stranger (02:5a:11:c0:10:03)");
  // Cancelled: traced with the system's error, and still a success.
  EXPECT_TRUE(Traced("ZELConfig::ConnectToAnotherDevice Error = 0x4c7"));
}

TEST_F(UiMembersTest, TheTrayShowsAndClosesItsWaitWindow) {
  ZELConfig config(kPhone);
  // No tray running: nothing to post to, nothing fails.
  config.TellZelTrayToDisplayWaitDialog(0);
  zel::package::TrayWindow tray;
  // A text id of 0 selects the default text 15963. Any other id is passed on as it is, like 4321
  // below.
  config.TellZelTrayToDisplayWaitDialog(0);
  zel::window::PumpMessages();
  EXPECT_EQ(tray.WaitDialogText(), 15963u);
  config.TellZelTrayToDisplayWaitDialog(4321);
  zel::window::PumpMessages();
  EXPECT_EQ(tray.WaitDialogText(), 4321u);
  config.TellZelTrayToCloseWaitDialog();
  zel::window::PumpMessages();
  EXPECT_EQ(tray.WaitDialogText(), std::nullopt);
  // Message 1059 shows the window, with the text id as its last value, and 1051 closes it. The
  // call made before the tray existed left no message behind.
  EXPECT_EQ(tray.Messages(), (std::vector<zel::package::TrayMessage>{{1059, 0, 15963}, {1059, 0, 4321}, {1051, 0, 0}}));
}

TEST_F(UiMembersTest, LoadStringFromLibraryFollowsTheIndirectValue) {
  zel::module::RegisterModule(u"texts.dll", {}, {.strings = {{123, u"Bluetooth devices"}}});
  // The value names a library and a string: the number after the minus sign is the id, so -123
  // loads string 123.
  SetString(u"Good", u"@texts.dll,-123");
  SetString(u"Missing", u"@texts.dll,-124");
  SetString(u"NoComma", u"@texts.dll");
  SetString(u"NoLibrary", u"@absent.dll,-123");
  SetString(u"NotANumber", u"@texts.dll,-12x");
  // The result tells whether the value and the library were found. A string that can't be found,
  // or a value in the wrong form, still counts as success and shows only in the empty text.
  struct Case {
    const char16_t* value;
    std::uint32_t result;
    std::u16string text;
  };
  // A value that names no string loads nothing: an empty buffer, not an earlier text.
  const Case cases[] = {
      {u"Good", ERROR_SUCCESS, u"Bluetooth devices"},
      {u"Missing", ERROR_SUCCESS, u""},
      {u"NoComma", ERROR_SUCCESS, u""},
      {u"NoLibrary", ERROR_MOD_NOT_FOUND, u""},
      {u"NotANumber", ERROR_SUCCESS, u""},
      {u"Absent", ERROR_FILE_NOT_FOUND, u""},
  };
  ZELConfig config(kPhone);
  for (const Case& c : cases) {
    char16_t buffer[64];
    // The buffer is filled without a terminator, so the text check holds only if the call ends the
    // text itself, on failures as well.
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    EXPECT_EQ(config.BT_LoadStringFromLibrary(kStringsKey, c.value, buffer, 64), c.result)
        << zel::text::FormatA("%S", c.value);
    EXPECT_EQ(std::u16string(buffer), c.text);
  }
  char16_t small[5];
  // The size counts the terminator: five characters leave room for four, so "Bluetooth devices" is
  // cut to "Blue".
  EXPECT_EQ(config.BT_LoadStringFromLibrary(kStringsKey, u"Good", small, 5), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(small), u"Blue");
  char16_t buffer[8];
  // A missing key gives the same error as a missing value. The trace shows that it was opening the
  // key that failed.
  EXPECT_EQ(config.BT_LoadStringFromLibrary(u"Software\\Nowhere", u"Good", buffer, 8), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(Traced("ZELConfig::BT_LoadStringFromLibrary RegOpenKeyEx failed error = 0x2"));
}

TEST_F(UiMembersTest, AnUnterminatedRegistryValueStillEndsWithinItsSize) {
  zel::module::RegisterModule(u"texts.dll", {}, {.strings = {{7, u"Seven"}}});
  const std::u16string value = u"@texts.dll,-7";
  // The 13 characters take exactly 26 bytes, with no terminator. The reader has to stop at the
  // stored size, or whatever follows in memory could join the number 7.
  std::vector<BYTE> bytes(value.size() * 2);
  std::memcpy(bytes.data(), value.data(), bytes.size());
  config_test::SetValue(HKEY_LOCAL_MACHINE, kStringsKey, u"Bare", REG_SZ, bytes);
  ZELConfig config(kPhone);
  char16_t buffer[16] = {};
  EXPECT_EQ(config.BT_LoadStringFromLibrary(kStringsKey, u"Bare", buffer, 16), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"Seven");
}

TEST_F(UiMembersTest, ControlPanelStringsAreItsMenuTextsWithoutAmpersands) {
  zel::module::Resources resources;
  // Resource type 4 is a menu, and 2140 is the name the menu is looked up by.
  resources.data.push_back({zel::module::ResourceId(4), zel::module::ResourceId(2140),
                            MenuTemplate({{2141, u"&Add a Bluetooth Device"},
                                          {2142, u"Show Bluetooth &Devices"},
                                          {2147, u"&Open Settings"},
                                          {2159, u"Turn Adapter O&n"},
                                          {2160, u"Turn Adapter O&ff"}})});
  zel::module::RegisterModule(u"bthprops.cpl", {}, resources);
  ZELConfig config(kPhone);
  EXPECT_EQ(config.GetAddaBluetoothDeviceString(), u"Add a Bluetooth Device");
  EXPECT_EQ(config.GetShowBluetoothDevicesString(), u"Show Bluetooth Devices");
  EXPECT_EQ(config.GetOpenBluetoothSettingsString(), u"Open Settings");
  // The ampersand marks the shortcut key and is dropped wherever it stands, so "O&n" becomes "On".
  EXPECT_EQ(config.GetTurnBluetoothAdapterOnString(), u"Turn Adapter On");
  EXPECT_EQ(config.GetTurnBluetoothAdapterOffString(), u"Turn Adapter Off");
  zel::module::UnregisterModule(u"bthprops.cpl");
  // The same instance gets an empty text once the module is gone, so the earlier text wasn't kept.
  EXPECT_EQ(config.GetAddaBluetoothDeviceString(), u"");
}

TEST(MenuTemplate, MalformedTemplatesGiveNoText) {
  const std::vector<BYTE> good = MenuTemplate({{1, u"One"}, {2, u"Two"}});
  EXPECT_EQ(FirstPopupItemText(good, 2), u"Two");
  EXPECT_EQ(FirstPopupItemText(good, 3), std::nullopt);
  // Every cut of the template is malformed.
  for (size_t size = 0; size < good.size(); ++size)
    EXPECT_EQ(FirstPopupItemText(std::span(good).first(size), 1), std::nullopt) << size;
  std::vector<BYTE> version = good;
  version[0] = 1;
  EXPECT_EQ(FirstPopupItemText(version, 1), std::nullopt);
  std::vector<BYTE> offset = good;
  // The offset becomes 255, while the whole template is 42 bytes long, so the first item would lie
  // beyond its end.
  offset[2] = 0xFF;
  EXPECT_EQ(FirstPopupItemText(offset, 1), std::nullopt);
  // A plain item first: there is no sub-menu at position 0.
  const std::vector<BYTE> plain = {0, 0, 0, 0, 0x80, 0, 1, 0, 'A', 0, 0, 0};
  EXPECT_EQ(FirstPopupItemText(plain, 1), std::nullopt);
}

TEST(MenuTemplate, NestingStopsAtTheDepthLimit) {
  auto nested = [](int depth) {
    std::vector<BYTE> bytes = {0, 0, 0, 0};
    // Each level takes six bytes: flags, the one-letter text and its terminator. 0x90 joins the
    // pop-up and end flags, since each pop-up is the only item of its level.
    for (int i = 0; i < depth; ++i) bytes.insert(bytes.end(), {0x90, 0, 'P', 0, 0, 0});
    bytes.insert(bytes.end(), {0x80, 0, 9, 0, 'X', 0, 0, 0});
    return bytes;
  };
  // kMaxMenuDepth levels: the top level and kMaxMenuDepth - 1 pop-ups inside one another.
  EXPECT_EQ(FirstPopupItemText(nested(kMaxMenuDepth - 1), 9), u"X");
  // One level more is refused although the template is well formed, which keeps a deeply nested
  // one from driving the search without bound.
  EXPECT_EQ(FirstPopupItemText(nested(kMaxMenuDepth), 9), std::nullopt);
}

TEST_F(UiMembersTest, SetUICloseEventSignalsTheSendFlowsEvent) {
  ZELConfig config(kPhone);
  config.SetUICloseEvent();  // no send flow waiting: nothing to signal
  // A manual-reset event that starts unsignalled: it stays signalled once set, so the wait
  // afterwards can see it.
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ZELConfigAccess::State(config).m_UICloseEvent = event;
  config.SetUICloseEvent();
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // Cleared before the handle is closed, so the instance doesn't keep a closed handle while it is
  // destroyed.
  ZELConfigAccess::State(config).m_UICloseEvent = nullptr;
  CloseHandle(event);
}

TEST_F(UiMembersTest, TheIconCacheHoldsAFailedLookupsEmptyPathAndIndexZero) {
  m_world->SetFault(zel::shell::kNoDevicesFolderFault, true);  // no entry to take an icon from
  ZELConfig config(kPhone);
  EXPECT_EQ(config.GetDeviceIconIndex(), -1);
  EXPECT_EQ(config.GetLocalDeviceIconIndex(), -1);
  EXPECT_EQ(config.GetDeviceIconFilename(), u"");
  EXPECT_EQ(config.GetDeviceIconIndex(), 0);
  EXPECT_EQ(config.GetLocalDeviceIconIndex(), -1);
  EXPECT_EQ(config.GetLocalDeviceIconFilename(), u"");
  EXPECT_EQ(config.GetLocalDeviceIconIndex(), 0);
  EXPECT_TRUE(Traced("ZELConfig::GetLocalDeviceIconFilename time - 0.000000"));
}

}  // namespace
}  // namespace api_test
