// ZELConfig's printer members against the machine's printers (the port named by full address
// bytes and decimal port numbers, the properties of each printer on it) and its SMS members
// (whether the button shows, launching the editor while support is unknown, the shortcut named
// by the phone without leaving its folder, ending the editor).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/sms_shortcut.h"
#include "config/device_settings.h"
#include "core/bt_utils.h"
#include "package/sms_editor/sms_editor_program.h"
#include "platform/file/path_map.h"
#include "platform/kernel/clock.h"
#include "platform/process/process.h"
#include "platform/setupapi/interface_opening.h"
#include "platform/shell/shell_execute.h"
#include "sim/stack_server_map.h"
#include "stack/ms_stack.h"
#include "tests/api/api_test_world.h"

namespace {

using namespace orvapiM;
using api_test::kHeadset;
using api_test::kPhone;

sim::SimPrinterDevice Usb(const char* id, std::uint32_t port) {
  sim::SimPrinterDevice d;
  d.instanceId = id;
  d.portNumber = port;
  return d;
}

class PrintersSmsTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    zel::setupapi::InstallInterfaceOpening();
    sim::TheMapServer().Reset();
  }
  void TearDown() override {
    sim::TheMapServer().Reset();
    ApiTest::TearDown();
  }
  void Printers(sim::PrinterWorld printers) {
    sim::Scenario s = m_world->Snapshot();
    s.printers = std::move(printers);
    ASSERT_TRUE(m_world->Load(s));
  }
  std::u16string PortOf(sim::Address device) {
    ZELConfig config(device);
    char16_t port[128] = u"xxxx";
    config.getPrinterPort(port);
    return port;
  }
};

// The phone is 02:5A:11:C0:10:01; one digit a byte ("25A11C0101") would also match the third
// device, which belongs to another printer.
TEST_F(PrintersSmsTest, PrinterPortMatchesFullAddressBytesAndDecimalPortNumbers) {
  sim::PrinterWorld w;
  w.devices = {Usb("USB\\VID_0A12&PID_0001\\BTH_025A11C01001", 1), Usb("USB\\VID_0A12&PID_0002\\X25A11C0101", 7)};
  Printers(w);
  EXPECT_EQ(PortOf(kPhone), u"USB001");
  EXPECT_EQ(PortOf(kHeadset), u"xxxx");  // no match: the buffer is untouched
  w.devices.push_back(Usb("USB\\VID_0A12&PID_0003\\BTH_025A11C01001_2", 10));  // the last match wins
  Printers(w);
  EXPECT_EQ(PortOf(kPhone), u"USB010");
  w.devices.back().portNumber.reset();  // an interface without a port number is skipped
  Printers(w);
  EXPECT_EQ(PortOf(kPhone), u"USB001");
}

TEST_F(PrintersSmsTest, PropertiesOfEachOpenablePrinterOnTheDevicesPort) {
  sim::PrinterWorld w;
  w.devices = {Usb("USB\\VID_0A12&PID_0001\\BTH_025A11C01001", 10)};
  w.printers = {{"Photo", "Drv", "USB010", 0, 0, {}, true},
                {"Locked", "Drv", "usb010", 0, 0, {}, false},
                {"Other", "Drv", "USB001", 0, 0, {}, true}};
  Printers(w);
  ZELConfig config(kPhone);
  config.ShowPrinterProperties();
  const auto shown = m_presenter->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].model.caption, u"Photo Properties");
  EXPECT_TRUE(Traced("ZELConfig::ShowPrinterProperties.  OpenPrinter failed.  Error = 0x709"));
}

struct SmsButtonCase {
  std::uint32_t cod;
  DWORD smsSupported;
  bool shows;
};

TEST_F(PrintersSmsTest, SmsButtonShowsForCellularAndSmartPhonesThatDoNotSayNo) {
  const SmsButtonCase cases[] = {{0x5A0204, 0, true},  {0x5A020C, 1, true}, {0x5A020C, 2, false},
                                 {0x5A0104, 0, false}, {0x5A0208, 0, false}, {0x5A0210, 1, false}};
  const api_test::Bda bda = api_test::ToBda(kPhone);
  for (const SmsButtonCase& c : cases) {
    const BYTE cls[3] = {static_cast<BYTE>(c.cod >> 16), static_cast<BYTE>(c.cod >> 8), static_cast<BYTE>(c.cod)};
    CBTDevCfg record(u"02:5a:11:c0:10:01", cls, "Mira's phone");
    ASSERT_EQ(record.Save(), ERROR_SUCCESS);
    ASSERT_EQ(WriteDeviceDwordValue(bda.data(), u"SmsSupported", c.smsSupported), ERROR_SUCCESS);
    ZELConfig config(kPhone);
    EXPECT_EQ(config.ShowSmsUI(), c.shows) << std::hex << c.cod << " " << c.smsSupported;
  }
}

class SmsLaunchTest : public PrintersSmsTest {
 protected:
  void SetUp() override {
    PrintersSmsTest::SetUp();
    zel::package::RegisterSmsEditorProgram();
    zel::package::ClearSmsEditorRuns();
    zel::shell::ClearShellExecuteCalls();
    SaveDeviceRecord(kPhone, "Mira's phone");
  }
  void Store(std::uint32_t smsSupported) {
    sim::MapStoreDescription store;
    store.smsSupported = smsSupported;
    m_world->UpdateDevice(kPhone, [&](sim::RemoteDevice& d) { d.messageStore = store; });
  }
};

TEST_F(SmsLaunchTest, UnknownSupportIsAskedOfThePhoneThenTheShortcutIsOpened) {
  Store(1);
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_EQ(config.LaunchSmsUI(), CONFIG_SUCCESS);
  const api_test::Bda bda = api_test::ToBda(kPhone);
  EXPECT_EQ(CBTDevCfg::ReadDwordValue(bda.data(), u"SmsSupported"), 1u);
  const auto calls = zel::shell::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, u"open");
  WCHAR link[MAX_PATH] = {};
  ASSERT_TRUE(SmsShortcutFile(bda.data(), link, MAX_PATH));
  EXPECT_EQ(calls[0].file, link);  // the shortcut, made on the way
  std::string host;
  ASSERT_EQ(zel::file::ToHostPath(link, &host), ERROR_SUCCESS);
  std::ifstream in(host);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Arguments= /deviceAddr=025a11c01001"), std::string::npos);
  EXPECT_NE(text.find("ZelTexter.exe"), std::string::npos);
  config.MapDeleteLink();
  EXPECT_FALSE(std::filesystem::exists(host));
  config.Uninitialize();
}

TEST_F(SmsLaunchTest, PhoneThatNeverAnswersIsWaitedForThreeTimesThenLaunched) {
  Store(0);
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  const ULONGLONG before = GetTickCount64();
  EXPECT_EQ(config.LaunchSmsUI(), CONFIG_SUCCESS);
  EXPECT_GE(GetTickCount64() - before, 9000u);
  EXPECT_LT(GetTickCount64() - before, 12000u);
  EXPECT_TRUE(Traced("ZELConfig::LaunchSmsUI : BTSMS_SUPPORT_STATUS_UNKNOWN"));
  config.Uninitialize();
}

TEST_F(SmsLaunchTest, RefusalsAnswerTheirCodes) {
  Store(2);
  ZELConfig config(kPhone);
  ASSERT_EQ(config.Initialize(), CONFIG_SUCCESS);
  EXPECT_EQ(config.LaunchSmsUI(), SMS_NOT_SUPPORTED);
  EXPECT_TRUE(zel::shell::ShellExecuteCalls().empty());
  const api_test::Bda bda = api_test::ToBda(kPhone);
  ASSERT_EQ(WriteDeviceDwordValue(bda.data(), u"SmsSupported", 0), ERROR_SUCCESS);
  m_world->SetFault("map.connect.error", std::int64_t{0x81000006});
  EXPECT_EQ(config.LaunchSmsUI(), SMS_ERROR_CONNECT);
  config.Uninitialize();
}

TEST_F(SmsLaunchTest, EditorStartedForThePhoneIsEndedByTermidate) {
  Store(1);
  ZELConfig config(kPhone);
  const api_test::Bda bda = api_test::ToBda(kPhone);
  ASSERT_EQ(WriteDeviceDwordValue(bda.data(), u"SmsSupported", 1), ERROR_SUCCESS);
  const std::u16string program = SmsInstallFolder() + ZEL_SMS_EDITOR_FILE;
  std::string host;
  ASSERT_EQ(zel::file::ToHostPath(program, &host), ERROR_SUCCESS);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host) << "stand-in";  // the shell starts only a program file that is there
  ShellExecuteW(nullptr, u"open", program.c_str(), SmsEditorArguments(bda.data()).c_str(), nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(api_test::WaitUntil([] { return zel::package::SmsEditorRuns().size() == 1; }));
  EXPECT_EQ(zel::package::SmsEditorRuns()[0].deviceAddress, std::optional<std::vector<BYTE>>(std::vector<BYTE>(bda.begin(), bda.end())));
  config.TermidateSmsUI();
  EXPECT_TRUE(api_test::WaitUntil([] { return CBtUtils::OpenProcessByName(ZEL_SMS_EDITOR_FILE, PROCESS_ALL_ACCESS) == nullptr; }));
}

struct NameCase {
  const char* name;
  const char16_t* leaf;
};

TEST_F(PrintersSmsTest, ShortcutNamesStayInTheirFolder) {
  const NameCase cases[] = {{"Mira's phone", u"Sms Mira's phone.lnk"},
                            {"..\\..\\evil", u"Sms ______evil.lnk"},
                            {"a/b:c*d?", u"Sms a_b_c_d_.lnk"},
                            {"x\ny", u"Sms x_y.lnk"}};
  const api_test::Bda bda = api_test::ToBda(kPhone);
  for (const NameCase& c : cases) {
    m_world->UpdateDevice(kPhone, [&](sim::RemoteDevice& d) { d.name = c.name; });
    zel::stack::ReloadMsStack();
    WCHAR link[MAX_PATH] = {};
    ASSERT_TRUE(SmsShortcutFile(bda.data(), link, MAX_PATH)) << c.name;
    const std::u16string path(link);
    EXPECT_EQ(path.substr(path.rfind(u'\\') + 1), c.leaf) << c.name;
    EXPECT_NE(path.find(u"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\Sms "), std::u16string::npos);
  }
}

}  // namespace
