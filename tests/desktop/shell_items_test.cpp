// Shell items of paired devices: the registration as a .reg export, the icon location form,
// failed writes undone, deletes retried on the manual clock, items following the services
// (a failed listing keeps them), the shell told, the name lookup of the stack adapter, and the
// video filter's registration.
#include "desktop/my_comp_items.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "desktop/dev_clsids.h"
#include "desktop/guid_text.h"
#include "desktop/registry_delete_retry.h"
#include "desktop/shell_item_keys.h"
#include "desktop/vdp_filter_registration.h"
#include "icon_world.h"
#include "package/vdp_filter/vdp_filter_library.h"
#include "platform/bluetooth/bluetooth_platform.h"
#include "platform/com/guid_calls.h"
#include "platform/file/folder_layout.h"
#include "platform/file/known_folders.h"
#include "platform/kernel/clock.h"
#include "platform/process/program_table.h"
#include "platform/registry/delete_faults.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/registry_setup.h"
#include "platform/shell/shell_folder.h"
#include "platform/shell/shell_notify.h"
#include "platform/text/utf.h"
#include "stack/ms_names.h"
#include "stack/ms_stack.h"
#include "tests/platform/file/sandbox.h"

namespace desktop_test {
namespace {

constexpr sim::Address kPhone = 0x025A11C01001;
constexpr sim::Address kLowAddress = 0x0000C0FFEE02;  // upper bytes zero
constexpr sim::Address kHeadset = 0x025A11C01003;
constexpr GUID kFirstClass = {0x6f1b0f61, 0x5c20, 0x4a8b, {0x9e, 0x5a, 0x3c, 0x2b, 0x1d, 0x0e, 0x9f, 0x11}};
constexpr GUID kSecondClass = {0x0a0b0c0d, 0x0102, 0x4304, {0x85, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c}};
constexpr char16_t kNameSpace[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace";

std::vector<std::string> g_trace;
void Collect(LPCSTR line) { g_trace.push_back(line); }

std::string Export(const std::u16string& key) {
  std::u16string text;
  if (zel::registry::ExportRegText(key, &text) != ERROR_SUCCESS) return "(missing)";
  return zel::text::Utf16ToUtf8(text);
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZEL_TEST_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool KeyExists(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The registration program runs on a thread of its own.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

bool Traced(const std::string& text) {
  for (const auto& line : g_trace)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class ShellItemsTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    g_trace.clear();
    auto phone = PairedDevice(kPhone, "Mira's phone", 0x5A020C, {0x1105, 0x1112});
    m_machine.m_world->AddDevice(phone);
    auto low = PairedDevice(kLowAddress, "Camera", 0x080620, {0x111B});
    low.display.shellIcon = "C:\\Icons\\camera.ico";  // no index
    m_machine.m_world->AddDevice(low);
    m_machine.m_world->AddDevice(PairedDevice(kHeadset, "Headset", 0x240404, {0x1108}));
    zel::bluetooth::InstallBluetoothPlatform();
    zel::shell::RegisterShellModule();
    zel::stack::ReloadMsStack();
    zel::package::RegisterVdpFilterLibrary();
    zel::package::ClearRegsvr32CommandLines();
    zel::process::ClearStartRequests();
    const std::u16string dir = u"C:\\Program Files\\Veltrix\\";
    ASSERT_EQ(SHSetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Veltrix\\Install", u"INSTALLDIR", REG_SZ, dir.c_str(),
                          static_cast<DWORD>((dir.size() + 1) * 2)),
              ERROR_SUCCESS);
    zel::com::ScriptNextGuids({kFirstClass, kSecondClass});
    zel::shell::ClearChangeNotifications();
    zel::shell::StartChangeNotifyRecording();
  }
  void TearDown() override {
    zel::shell::StopChangeNotifyRecording();
    zel::com::ScriptNextGuids({});
    zel::registry::ScriptDeleteFailures(0);
    zel::registry::SetHiveReadOnly(HKEY_CLASSES_ROOT, false);
    zel::process::UnregisterProgram(ZEL_REGSVR32_PROGRAM_NAME);
    SandboxTest::TearDown();
  }
  static std::u16string ItemKey(const GUID& clsid) {
    return std::u16string(kNameSpace) + u"\\" + CGuidStr(clsid).Text();
  }
  IconWorld m_machine;
  zel::clock::ScopedManualClock m_clock{zel::clock::AutoAdvance::Yes};
};

TEST_F(ShellItemsTest, AddRegistersTheClassAsTheExportShows) {
  CZelDevClsids classes(&Collect);
  ASSERT_TRUE(classes.add(kLowAddress));
  ASSERT_TRUE(classes.add(kPhone));
  EXPECT_EQ(Export(u"HKEY_CLASSES_ROOT\\CLSID\\{B4809678-1C71-48ad-9EA3-460B68E79D3C}") +
                Export(u"HKEY_CLASSES_ROOT\\CLSID\\{6f1b0f61-5c20-4a8b-9e5a-3c2b1d0e9f11}") +
                Export(u"HKEY_CLASSES_ROOT\\CLSID\\{0a0b0c0d-0102-4304-8506-0708090a0b0c}"),
            Fixture("shell_item_add.reg"));
  EXPECT_TRUE(Traced("CZelDevClsids::add: installed successfully 0000c0ffee02 {6f1b0f61-5c20-4a8b-9e5a-3c2b1d0e9f11}"));
  // A second add registers the same class again.
  CZelDevClsids again(&Collect);
  ASSERT_EQ(again.m_devices.size(), 2u);
  EXPECT_EQ(again.m_devices.find(kPhone)->isPresent, 1u);
  ASSERT_TRUE(again.add(kPhone));
  EXPECT_TRUE(Traced("CZelDevClsids::add: installed already 025a11c01001 {0a0b0c0d-0102-4304-8506-0708090a0b0c}"));
  EXPECT_EQ(again.m_devices.size(), 2u);
}

TEST_F(ShellItemsTest, AFailedWriteLeavesNoClassKeyAndTheDeleteIsTried10Times) {
  CZelDevClsids classes(&Collect);
  zel::registry::SetHiveReadOnly(HKEY_CLASSES_ROOT, true);
  const ULONGLONG started = GetTickCount64();
  EXPECT_FALSE(classes.AddBtShellFolderRegistration(u"{6f1b0f61-5c20-4a8b-9e5a-3c2b1d0e9f11}", kShellFolderAttributes, 1,
                                                   kPhone, u"Mira's phone"));
  EXPECT_TRUE(Traced("CZelDevClsids::AddBtShellFolderRegistration: failed to write name. err=5"));
  size_t failures = 0;
  for (const auto& line : g_trace) failures += line.find("MyRegDeleteKeyExW: SHDeleteKey failed. err=5") != std::string::npos;
  EXPECT_EQ(failures, 10u);
  EXPECT_EQ(GetTickCount64() - started, 9u * kDeleteKeyRetryMs);
  EXPECT_FALSE(classes.add(kPhone));  // the map value cannot be written: no entry stays
  EXPECT_TRUE(Traced("CZelDevClsids::add: SHSetValue failed.err=5"));
  EXPECT_EQ(classes.m_devices.size(), 0u);
  zel::registry::SetHiveReadOnly(HKEY_CLASSES_ROOT, false);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{6f1b0f61-5c20-4a8b-9e5a-3c2b1d0e9f11}"));
}

TEST_F(ShellItemsTest, KeyDeletesRetryOnTheManualClock) {
  ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\Doomed\\Sub", u"v", REG_SZ, u"", 2), ERROR_SUCCESS);
  zel::registry::ScriptDeleteFailures(3);
  const ULONGLONG started = GetTickCount64();
  EXPECT_EQ(MyRegDeleteKeyExW(HKEY_CURRENT_USER, u"Software\\Doomed", &Collect), ERROR_SUCCESS);
  EXPECT_EQ(GetTickCount64() - started, 3u * kDeleteKeyRetryMs);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Doomed"));
  ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\Doomed", u"v", REG_SZ, u"", 2), ERROR_SUCCESS);
  zel::registry::ScriptDeleteFailures(12);
  EXPECT_EQ(MyRegDeleteKeyExW(HKEY_CURRENT_USER, u"Software\\Doomed", &Collect), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Doomed"));
}

TEST_F(ShellItemsTest, ItemsFollowTheServicesAndTheShellIsTold) {
  ZelMyCompItemsInstallAllPaired(&Collect, FALSE);
  EXPECT_TRUE(Traced("ZelMyCompItemsInstallAllPaired: no installed services for device 025a11c01003"));
  ZelMyCompItemsUpdate(&Collect);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ItemKey(kSecondClass)));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ItemKey(kFirstClass)));
  auto calls = zel::shell::RecordedChangeNotifications();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].wEventId, SHCNE_MKDIR);
  EXPECT_EQ(calls[1].wEventId, SHCNE_CREATE);
  EXPECT_EQ(calls[0].item1, calls[1].item1);
  // The stack adapter finds the device by the item's name.
  BYTE bda[6] = {};
  ASSERT_TRUE(MsGetBdaByNameReg(u"Mira's phone", bda));
  EXPECT_EQ(std::vector<BYTE>(bda, bda + 6), Bytes(kPhone));
  // A second update changes nothing.
  zel::shell::ClearChangeNotifications();
  ZelMyCompItemsUpdate(&Collect);
  EXPECT_TRUE(zel::shell::RecordedChangeNotifications().empty());
  // The phone loses its object push service: its item goes, the shell told before.
  m_machine.m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) { d.services.erase(d.services.begin()); });
  ZelMyCompItemsUpdate(&Collect);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ItemKey(kFirstClass)));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ItemKey(kSecondClass)));
  calls = zel::shell::RecordedChangeNotifications();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].wEventId, SHCNE_RMDIR);
  EXPECT_EQ(calls[1].wEventId, SHCNE_DELETE);
  EXPECT_FALSE(calls[0].item1.empty());
  EXPECT_FALSE(MsGetBdaByNameReg(u"Mira's phone", bda));
}

TEST_F(ShellItemsTest, AFailedServiceListingNeverDeletesAnItem) {
  ZelMyCompItemsInstallAllPaired(&Collect, FALSE);
  ZelMyCompItemsUpdate(&Collect);
  ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, ItemKey(kFirstClass)));
  // More services than the listing holds.
  m_machine.m_world->UpdateDevice(kPhone, [](sim::RemoteDevice& d) {
    for (std::uint16_t u = 0x1200; u < 0x1200 + kMaxListedServices; ++u) d.services.push_back({u, "x", 0, 0, true, {}});
  });
  ZelMyCompItemsUpdate(&Collect);
  EXPECT_TRUE(Traced("IsServiceInstalled: BluetoothEnumerateInstalledServices failed. err=234"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ItemKey(kFirstClass)));
  // Deleting all removes every item; uninstalling removes the classes too and refreshes My Computer.
  ZelMyCompItemsDeleteAll(&Collect);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ItemKey(kSecondClass)));
  ZelMyCompItemsUpdate(&Collect);
  zel::shell::ClearChangeNotifications();
  ZelMyCompItemsUninstallAll(&Collect);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{0a0b0c0d-0102-4304-8506-0708090a0b0c}"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ItemKey(kSecondClass)));
  const auto calls = zel::shell::RecordedChangeNotifications();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().wEventId, SHCNE_UPDATEDIR);
  // The device map keeps each device's class id.
  EXPECT_EQ(CZelDevClsids(&Collect).m_devices.find(kPhone)->clsid, kFirstClass);
}

TEST_F(ShellItemsTest, AVideoSourceRegistersTheFilterOnce) {
  m_machine.m_world->UpdateDevice(kHeadset, [](sim::RemoteDevice& d) { d.services.push_back({0x1303, "Video", 0, 0, true, {}}); });
  WriteHostFile("Windows/syswow64/regsvr32.exe", "stand-in");  // the image a start needs
  ZelMyCompItemsInstallAllPaired(&Collect, TRUE);
  EXPECT_TRUE(IsVdpFilterRegistered());
  EXPECT_TRUE(Traced("VDP Filter Reg/Unreg returned 0x0"));
  ASSERT_TRUE(WaitFor([] { return zel::package::Regsvr32CommandLines().size() == 1; }));
  EXPECT_EQ(zel::package::Regsvr32CommandLines()[0],
            u"\"C:\\Windows\\syswow64\\regsvr32.exe\" -s \"C:\\Program Files\\Veltrix\\syswow64\\ZelVdpCapFilter.Dll\"");
  RegisterVdpFilter(TRUE, &Collect);  // registered already: nothing more
  RegisterVdpFilter(FALSE, &Collect);
  EXPECT_FALSE(IsVdpFilterRegistered());
  ASSERT_TRUE(WaitFor([] { return zel::package::Regsvr32CommandLines().size() == 2; }));
  EXPECT_EQ(zel::package::Regsvr32CommandLines()[1],
            u"\"C:\\Windows\\syswow64\\regsvr32.exe\" -s -u \"C:\\Program Files\\Veltrix\\syswow64\\ZelVdpCapFilter.Dll\"");
}

TEST_F(ShellItemsTest, AnOverLongOrQuotedRegistrationLineStartsNothing) {
  // Each folder fits its own limit; together they pass the line's 520 characters.
  const std::string windows(240, 'w');
  std::filesystem::create_directories(Host(windows));
  ASSERT_TRUE(zel::file::SetKnownFolder(CSIDL_WINDOWS, u"C:\\" + std::u16string(windows.begin(), windows.end())));
  const std::u16string longDir = u"C:\\" + std::u16string(250, u'd') + u"\\";
  SHSetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Veltrix\\Install", u"INSTALLDIR", REG_SZ, longDir.c_str(),
              static_cast<DWORD>((longDir.size() + 1) * 2));
  EXPECT_FALSE(RegFilter32(TRUE, &Collect));
  const std::u16string quoted = u"C:\\x\" -u \"y\\";
  SHSetValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Veltrix\\Install", u"INSTALLDIR", REG_SZ, quoted.c_str(),
              static_cast<DWORD>((quoted.size() + 1) * 2));
  EXPECT_FALSE(RegFilter32(TRUE, &Collect));
  EXPECT_TRUE(Traced("Registering VDP filter, a folder holds a quote"));
  EXPECT_TRUE(Traced("Register VDP filter: command line too long"));
  EXPECT_TRUE(zel::process::StartRequests().empty());
}

TEST(GuidText, TextAndGuidBothWays) {
  const CGuidStr made(kFirstClass);
  EXPECT_EQ(std::u16string(made.Text()), u"{6f1b0f61-5c20-4a8b-9e5a-3c2b1d0e9f11}");
  struct Case {
    const char16_t* text;
    bool ok;
  } cases[] = {{u"{6F1B0F61-5C20-4A8B-9E5A-3C2B1D0E9F11}", true}, {u"{6f1b0f61-5c20-4a8b-9e5a-3c2b1d0e9f1}", true},
               {u"6f1b0f61-5c20-4a8b-9e5a-3c2b1d0e9f11", false},   {u"{6f1b0f61-5c20-4a8b-9e5a}", false},
               {u"{6f1b0f61_5c20-4a8b-9e5a-3c2b1d0e9f11}", false}, {u"", false}};
  for (const auto& c : cases) {
    const CGuidStr read(c.text);
    EXPECT_EQ(read.Guid().Data1 != 0, c.ok) << std::u16string(c.text).size();
    if (!c.ok) {
      EXPECT_EQ(read.Guid(), GUID{});
    }
  }
  EXPECT_EQ(CGuidStr(u"{6F1B0F61-5C20-4A8B-9E5A-3C2B1D0E9F11}").Guid(), kFirstClass);
}

TEST(AddrGuidMap, AddFindDelAndClear) {
  CZelAddrGuidMap map;
  map.add(1, kFirstClass, 0);
  map.add(2, kSecondClass, 1);
  map.add(1, kSecondClass, 1);
  EXPECT_EQ(map.find(1)->clsid, kFirstClass);  // the first of that address
  EXPECT_EQ(map.find(kSecondClass)->address, 2u);
  map.del(map.find(2));
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[1].address, 1u);
  EXPECT_EQ(map[1].clsid, kSecondClass);
  EXPECT_EQ(map.find(3), nullptr);
  map.clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.find(kFirstClass), nullptr);
}

TEST(InstancePaths, TheAddressOfADeviceInstancePath) {
  EXPECT_EQ(ZelMyCompItemsGetAddrFromInstancePath("BTHENUM\\{x}_LOCALMFG&0000\\7&1&0&025A11C01001_C00000000"), kPhone);
  EXPECT_EQ(ZelMyCompItemsGetAddrFromInstancePath("BTHENUM\\7&1&0&025A11C0100_C0"), 0u);
  EXPECT_EQ(ZelMyCompItemsGetAddrFromInstancePath(nullptr), 0u);
}

}  // namespace
}  // namespace desktop_test
