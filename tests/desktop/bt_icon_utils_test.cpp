// CBTIconUtils: the id tables over service, state and platform and over class-of-device bytes,
// the group index of slot 8, and loads that fail without the resource library.
#include "desktop/bt_icon_utils.h"

#include <gtest/gtest.h>

#include "icon_world.h"
#include "platform/module/icon.h"
#include "platform/module/module.h"
#include "platform/system/system_info.h"

namespace desktop_test {
namespace {

using zel::system::OsVersion;

OsVersion Nt(DWORD major, DWORD minor) {
  return {.platformId = VER_PLATFORM_WIN32_NT, .major = major, .minor = minor};
}

class IconUtilsTest : public ::testing::Test {
 protected:
  IconUtilsTest() : m_saved(zel::system::GetOsVersion()) {}
  ~IconUtilsTest() override { zel::system::SetOsVersion(m_saved); }
  IconWorld m_machine;
  OsVersion m_saved;
};

TEST_F(IconUtilsTest, ServiceIconIdsByUuidStateAndPlatform) {
  struct Case {
    WORD uuid;
    int state;
    DWORD major, minor;  // 5.0: platform type 5; 5.1: type 6
    UINT id;
  } cases[] = {
      {0x1101, 0, 5, 0, 20526}, {0x1101, 0, 5, 1, 20576}, {0x1101, 3, 5, 1, 20595},
      {0x1101, 2, 5, 1, 0},     {0x1116, 1, 5, 0, 20534}, {0x1117, 3, 10, 0, 20593},
      {0x1305, 7, 5, 1, 20757}, {0x1303, 0, 5, 0, 20757}, {0x1304, 2, 10, 0, 20757},
      {0x111E, 3, 5, 0, 20731}, {0x110A, 3, 5, 1, 20754}, {0x1124, 1, 5, 0, 20744},
      {0x1124, 1, 5, 1, 20747}, {0x1126, 3, 10, 0, 20740}, {0x111B, 1, 5, 0, 20752},
      {0x1234, 0, 5, 0, 20547}, {0x1234, 3, 10, 0, 20549}, {0x1234, 2, 10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.uuid << " state " << c.state << " os " << c.major << "." << c.minor);
    zel::system::SetOsVersion(Nt(c.major, c.minor));
    CBTIconUtils icons;
    EXPECT_EQ(icons.GetServiceIconId(c.uuid, c.state), c.id);
  }
}

TEST_F(IconUtilsTest, StateIconIds) {
  CBTIconUtils icons;
  EXPECT_EQ(icons.GetStateIconId(0), 20607u);
  EXPECT_EQ(icons.GetStateIconId(1), 20609u);
  EXPECT_EQ(icons.GetStateIconId(3), 20750u);
  EXPECT_EQ(icons.GetStateIconId(2), 0u);
}

TEST_F(IconUtilsTest, DeviceIconIdsByClassBytes) {
  struct Case {
    BYTE major, minor;
    int state;
    UINT older, newer;
  } cases[] = {
      {1, 0x04, 0, 20504, 20554}, {1, 0x0C, 2, 20519, 20569}, {1, 0x14, 1, 20515, 20565},
      {1, 0x18, 0, 20508, 20558}, {2, 0x08, 0, 20500, 20550}, {2, 0x10, 2, 20520, 20570},
      {2, 0x0F, 0, 20500, 20550},  // the two low bits are not part of the minor class
      {3, 0xE0, 1, 20513, 20563}, {4, 0x04, 0, 20612, 20613}, {5, 0x40, 0, 20618, 20619},
      {5, 0x80, 1, 20626, 20627}, {5, 0xC0, 2, 20634, 20635}, {5, 0x00, 0, 20630, 20631},
      {6, 0x20, 0, 20606, 20607}, {6, 0x80, 2, 20604, 20605},
      {6, 0xA0, 0, 20508, 20558},  // camera and printer bits together: the default icons
      {0x1F, 0x00, 0, 20508, 20558}, {2, 0x04, 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.major} << "/" << std::hex << int{c.minor} << " state " << c.state);
    const BYTE dc[3] = {0x5A, static_cast<BYTE>(0xE0 | c.major), c.minor};  // service bits above the major class
    zel::system::SetOsVersion(Nt(5, 0));
    EXPECT_EQ(CBTIconUtils().GetDeviceIconId(dc, c.state), c.older);
    zel::system::SetOsVersion(Nt(5, 1));
    EXPECT_EQ(CBTIconUtils().GetDeviceIconId(dc, c.state), c.newer);
  }
}

TEST_F(IconUtilsTest, SmallImageIdsByClass) {
  struct Case {
    BYTE major, minor;
    UINT id;
  } cases[] = {{1, 0x08, 160}, {1, 0x10, 166}, {1, 0x18, 0}, {2, 0x0C, 159}, {2, 0x10, 154}, {2, 0x14, 0},
               {3, 0x00, 151}, {4, 0x10, 173}, {5, 0x40, 169}, {5, 0x80, 170}, {5, 0xC0, 151}, {6, 0x20, 158},
               {6, 0x80, 167}, {6, 0xA0, 0},   {7, 0x04, 0}};
  CBTIconUtils icons;
  for (const auto& c : cases) {
    const BYTE dc[3] = {0, c.major, c.minor};
    EXPECT_EQ(icons.GetDeviceClassImageId(dc), c.id) << int{c.major} << "/" << int{c.minor};
  }
}

TEST_F(IconUtilsTest, DeviceKindsLoadTheIconOfTheirClass) {
  zel::system::SetOsVersion(Nt(10, 0));
  CBTIconUtils icons;
  struct Case {
    int kind;
    UINT id;
  } cases[] = {{0, 20550}, {1, 20551}, {2, 20552}, {3, 20553}, {6, 20601}, {7, 20607}, {8, 20613},
               {9, 20619}, {10, 20625}, {11, 20631}, {12, 20558}, {-1, 20558}};
  for (const auto& c : cases) {
    const HICON icon = icons.LoadDeviceTypeIcon(c.kind, 0);
    zel::module::IconInfo info;
    ASSERT_TRUE(zel::module::DescribeIcon(icon, &info)) << c.kind;
    EXPECT_EQ(info.id.Number(), c.id) << c.kind;
    EXPECT_EQ(info.moduleFileName, u"zelres.dll");
  }
}

TEST_F(IconUtilsTest, ServiceAndStateIconsComeFromTheResourceLibrary) {
  CBTIconUtils icons;
  zel::module::IconInfo info;
  ASSERT_TRUE(zel::module::DescribeIcon(icons.LoadServiceIcon(0x1106, 0), &info));
  EXPECT_EQ(info.id.Number(), 20582);
  ASSERT_TRUE(zel::module::DescribeIcon(icons.LoadStateIcon(3), &info));
  EXPECT_EQ(info.id.Number(), 20750);
  EXPECT_EQ(icons.LoadStateIcon(2), nullptr);  // id 0: no icon
}

TEST_F(IconUtilsTest, NoResourceLibraryGivesNoIconAndIndexZero) {
  zel::package::UnregisterResourceLibrary();
  CBTIconUtils icons;
  const BYTE phone[3] = {0, 2, 0x0C};
  EXPECT_EQ(icons.LoadServiceIcon(0x1105, 0), nullptr);
  EXPECT_EQ(icons.LoadDeviceIcon(phone, 0), nullptr);
  EXPECT_EQ(icons.GetDeviceIconIndex(phone, 0), 0u);
}

TEST_F(IconUtilsTest, DeviceIconIndexIsTheGroupPositionOrTheIdItself) {
  zel::module::Resources resources;
  for (UINT id : {100u, 20550u, 20551u}) resources.icons[id] = {0};
  resources.data.push_back({zel::module::ResourceId(zel::module::kGroupIconType), zel::module::ResourceId(u"NAMED"), {0}});
  zel::module::RegisterModule(u"icons.dll", {}, resources);
  const HMODULE module = LoadLibraryExW(u"icons.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  zel::system::SetOsVersion(Nt(10, 0));
  CBTIconUtils icons;
  const BYTE phone[3] = {0, 2, 0x0C};     // 20550: after the named group and 100
  const BYTE laptop[3] = {0, 1, 0x0C};    // 20551
  const BYTE headset[3] = {0, 4, 0x04};   // 20613: no such group
  EXPECT_EQ(icons.GetDeviceIconIndex(phone, 0, module), 2u);
  EXPECT_EQ(icons.GetDeviceIconIndex(laptop, 0, module), 3u);
  EXPECT_EQ(icons.GetDeviceIconIndex(headset, 0, module), 20613u);
  FreeLibrary(module);
}

}  // namespace
}  // namespace desktop_test
