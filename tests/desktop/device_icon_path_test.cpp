// Device icon locations: from the shell's devices folder, cached in the settings, the cache
// written on its own (nothing else of the record rewritten), and the failures.
#include "desktop/device_icon_path.h"

#include <gtest/gtest.h>

#include "config/device_address.h"
#include "config/device_settings.h"
#include "config/general_settings.h"
#include "icon_world.h"
#include "platform/registry/recorder.h"

namespace desktop_test {
namespace {

using zel::registry::RegCall;

constexpr sim::Address kPhone = 0x025A11C01001;

class DeviceIconPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto phone = PairedDevice(kPhone, "Mira's phone", 0x5A020C, {0x1105});
    phone.display.shellIcon = "C:\\Windows\\System32\\DDORes.dll,-2033";
    m_machine.m_world->AddDevice(phone);
    CBTDevCfg record(Key().c_str());
    ASSERT_EQ(record.Save(), ERROR_SUCCESS);
    CBTGeneralCfg general;
    ASSERT_EQ(general.Save(), ERROR_SUCCESS);
    m_machine.m_registry.ClearCalls();
  }
  static WString Key() { return zel::config::FormatDeviceAddress(Bytes(kPhone).data()); }
  static std::u16string CachedIconPath() {
    CBTDevCfg record(Key().c_str());
    EXPECT_EQ(record.Read(), ERROR_SUCCESS);
    return record.m_szIconPath;
  }
  // The values the lookup changed (a read-only key refuses the rest).
  std::vector<std::u16string> Writes() const {
    std::vector<std::u16string> writes;
    for (const auto& call : m_machine.m_registry.Calls())
      if ((call.call == RegCall::SetValue || call.call == RegCall::DeleteValue || call.call == RegCall::DeleteKey ||
           call.call == RegCall::DeleteTree || call.call == RegCall::CreateKey) &&
          call.result == ERROR_SUCCESS)
        writes.push_back(call.value);
    return writes;
  }
  IconWorld m_machine;
};

TEST_F(DeviceIconPathTest, TheShellsLocationIsSplitAndCachedAlone) {
  WString path = u"xxxx";
  int index = -7;
  ASSERT_TRUE(GetDeviceIconPath(Bytes(kPhone).data(), path, &index));
  EXPECT_EQ(path, u"C:\\Windows\\System32\\DDORes.dll");
  EXPECT_EQ(index, 2033);
  EXPECT_EQ(CachedIconPath(), u"C:\\Windows\\System32\\DDORes.dll,-2033");
  // Only "IconPath" is written: a link key or pairing stored meanwhile is never rewritten or
  // deleted by a save of the whole record.
  EXPECT_EQ(Writes(), std::vector<std::u16string>{u"IconPath"});
}

TEST_F(DeviceIconPathTest, ACachedLocationMakesNoShellCall) {
  CBTDevCfg record(Key().c_str());
  ASSERT_EQ(record.Read(), ERROR_SUCCESS);
  const std::u16string cached = u"C:\\Icons\\phone.ico";
  std::copy(cached.begin(), cached.end(), record.m_szIconPath);
  ASSERT_EQ(record.Save(), ERROR_SUCCESS);
  m_machine.m_registry.ClearCalls();
  zel::shell::ResetNamespaceCallCount();
  WString path;
  int index = 5;
  ASSERT_TRUE(GetDeviceIconPath(Bytes(kPhone).data(), path, &index));
  EXPECT_EQ(path, cached);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(zel::shell::NamespaceCallCount(), 0u);
  EXPECT_TRUE(Writes().empty());
}

TEST_F(DeviceIconPathTest, ALocationWithoutRoomForItsNulIsUsedButNotCached) {
  const std::string longIcon = "C:\\" + std::string(kMaxCachedIconLocationChars - 2, 'a');  // 260 characters
  m_machine.m_world->UpdateDevice(kPhone, [&](sim::RemoteDevice& d) { d.display.shellIcon = longIcon; });
  WString path;
  int index = 0;
  ASSERT_TRUE(GetDeviceIconPath(Bytes(kPhone).data(), path, &index));
  EXPECT_EQ(path.size(), 260u);
  EXPECT_EQ(CachedIconPath(), u"");
  // 259 characters fit with the NUL and are kept.
  m_machine.m_world->UpdateDevice(kPhone, [&](sim::RemoteDevice& d) { d.display.shellIcon = longIcon.substr(1); });
  ASSERT_TRUE(GetDeviceIconPath(Bytes(kPhone).data(), path, &index));
  EXPECT_EQ(CachedIconPath().size(), 259u);
}

TEST_F(DeviceIconPathTest, NoEntryGivesFalseAndAnEmptyPath) {
  m_machine.m_world->SetFault(zel::shell::kNoDevicesFolderFault, true);
  WString path = u"old";
  int index = 9;
  EXPECT_FALSE(GetDeviceIconPath(Bytes(kPhone).data(), path, &index));
  EXPECT_EQ(path, u"");
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(GetDeviceIconPath(Bytes(kPhone).data(), path, nullptr));
  // An unknown device has no record: nothing is created for it.
  m_machine.m_registry.ClearCalls();
  EXPECT_FALSE(GetDeviceIconPath(Bytes(0x123456789ABC).data(), path, &index));
  EXPECT_TRUE(Writes().empty());
}

TEST_F(DeviceIconPathTest, TheComputersLocationIsCachedInTheGeneralSettings) {
  WString path;
  int index = 0;
  ASSERT_TRUE(GetLocalDeviceIconPath(path, &index));
  EXPECT_EQ(path, u"C:\\Windows\\System32\\DDORes.dll");
  EXPECT_EQ(index, sim::kComputerShellIconId);
  EXPECT_EQ(Writes(), std::vector<std::u16string>{u"MyCompPathIcon"});
  CBTGeneralCfg general;
  ASSERT_EQ(general.Read(), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(general.m_szMyCompPathIcon), u"C:\\Windows\\System32\\DDORes.dll,-2100");
  zel::shell::ResetNamespaceCallCount();
  ASSERT_TRUE(GetLocalDeviceIconPath(path, &index));
  EXPECT_EQ(zel::shell::NamespaceCallCount(), 0u);
}

}  // namespace
}  // namespace desktop_test
