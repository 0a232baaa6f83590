// orvOSUtils: icons written as bitmap files (read back: headers, size, pixels), the image
// chosen from a group, the icon group reader's checks, icons and texts from the resource files,
// the safe string formatting, the installation paths, and ZelRSupportDll.
#include "orvapiM/zel_os_utils.h"

#include <gtest/gtest.h>

#include <cstring>

#include "api/icon_resource_reader.h"
#include "api_test_world.h"
#include "tests/config/config_test_support.h"
#include "orvapiM/zel_rsupport_dll.h"
#include "platform/bluetooth/radio_support_library.h"
#include "platform/gdi/icon_image_builder.h"
#include "platform/module/icon.h"
#include "platform/module/module_registry.h"
#include "platform/shell/shell_namespace.h"

namespace api_test {
namespace {

using orvapiM::orvOSUtils;
using zel::gdi::IconImageSpec;

constexpr DWORD kBorder = zel::gdi::kIconBorderColor;

// A module whose icon group 7 holds the images given, each in a colour of its own.
void RegisterIcons(const std::u16string& name, const std::vector<IconImageSpec>& images, UINT group = 7) {
  zel::module::Resources resources;
  resources.icons[group] = zel::gdi::BuildIconGroup(images, 1);
  WORD id = 1;
  for (const auto& image : images) resources.data.push_back({zel::module::kIconType, id++, zel::gdi::BuildIconImage(image)});
  zel::module::RegisterModule(name, {}, resources);
}

// The file header's fields, copied out of its packed layout.
struct FileHeader {
  WORD bfType = 0;
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  DWORD bfOffBits = 0;
};

struct BitmapFile {
  FileHeader file;
  BITMAPINFOHEADER info{};
  std::string bytes;
  // 0x00RRGGBB of the pixel x, y counted from the top.
  DWORD Pixel(int x, int y) const {
    const size_t row = (static_cast<size_t>(info.biWidth) * 24 + 31) / 32 * 4;
    const size_t at = 54 + static_cast<size_t>(info.biHeight - 1 - y) * row + static_cast<size_t>(x) * 3;
    return DWORD{static_cast<BYTE>(bytes[at + 2])} << 16 | DWORD{static_cast<BYTE>(bytes[at + 1])} << 8 |
           static_cast<BYTE>(bytes[at]);
  }
};

class OsUtilsTest : public ApiTest {
 protected:
  BitmapFile ReadBitmap(const std::string& relative) const {
    BitmapFile b;
    b.bytes = ReadHostFile(relative);
    EXPECT_GE(b.bytes.size(), 54u);
    if (b.bytes.size() >= 54) {
      std::memcpy(&b.file.bfType, b.bytes.data(), 2);
      std::memcpy(&b.file.bfSize, b.bytes.data() + 2, 4);
      std::memcpy(&b.file.bfReserved1, b.bytes.data() + 6, 2);
      std::memcpy(&b.file.bfReserved2, b.bytes.data() + 8, 2);
      std::memcpy(&b.file.bfOffBits, b.bytes.data() + 10, 4);
      std::memcpy(&b.info, b.bytes.data() + 14, sizeof b.info);
    }
    return b;
  }
};

TEST_F(OsUtilsTest, AGroupOf16_32_48And64PixelImagesGivesA48PixelBitmap) {
  RegisterIcons(u"icons.dll", {{16, 16, 32, 0x112233}, {32, 32, 32, 0x445566}, {48, 48, 32, 0x778899},
                               {64, 64, 32, 0xAABBCC}, {48, 48, 8, 0x010203}});
  orvOSUtils utils;
  ASSERT_TRUE(utils.ExtractIconToBitmap(7, u"icons.dll", u"C:\\icon.bmp"));
  const BitmapFile b = ReadBitmap("icon.bmp");
  EXPECT_EQ(b.file.bfType, 0x4D42);
  EXPECT_EQ(b.file.bfSize, 144u * 48 + 54);  // rows of 48 x 3 bytes
  EXPECT_EQ(b.file.bfOffBits, 54u);
  EXPECT_EQ(b.file.bfReserved1 | b.file.bfReserved2, 0);
  EXPECT_EQ(b.info.biSize, 40u);
  EXPECT_EQ(b.info.biWidth, 48);
  EXPECT_EQ(b.info.biHeight, 48);
  EXPECT_EQ(b.info.biPlanes, 1);
  EXPECT_EQ(b.info.biBitCount, 24);
  EXPECT_EQ(b.info.biCompression, BI_RGB);
  EXPECT_EQ(b.info.biSizeImage, 144u * 48);
  EXPECT_EQ(b.bytes.size(), b.file.bfSize);
  EXPECT_EQ(b.Pixel(24, 24), 0x778899u);
  EXPECT_EQ(b.Pixel(0, 0), kBorder);
  EXPECT_EQ(b.Pixel(47, 47), kBorder);
  EXPECT_FALSE(HostExists("icon.bmp.partial"));
}

TEST_F(OsUtilsTest, OnlyPaletteImagesUseTheFirstOne) {
  RegisterIcons(u"old.dll", {{32, 32, 8, 0x00FF00}, {16, 16, 8, 0x0000FF}});
  orvOSUtils utils;
  ASSERT_TRUE(utils.ExtractIconToBitmap(7, u"old.dll", u"C:\\old.bmp"));
  const BitmapFile b = ReadBitmap("old.bmp");
  EXPECT_EQ(b.info.biWidth, 32);
  EXPECT_EQ(b.Pixel(10, 10), 0x00FF00u);
}

TEST_F(OsUtilsTest, AnOddWidthPadsEachRowToFourBytes) {
  RegisterIcons(u"odd.dll", {{21, 21, 32, 0x808080}});
  orvOSUtils utils;
  ASSERT_TRUE(utils.ExtractIconToBitmap(7, u"odd.dll", u"C:\\odd.bmp"));
  const BitmapFile b = ReadBitmap("odd.bmp");
  EXPECT_EQ(b.file.bfSize, 64u * 21 + 54);  // (24 x 21 + 31) / 32 x 4 = 64
  EXPECT_EQ(b.info.biSizeImage, 64u * 21);
  EXPECT_EQ(b.bytes.size(), 64u * 21 + 54);
  EXPECT_EQ(b.Pixel(20, 10), kBorder);
  EXPECT_EQ(b.Pixel(10, 10), 0x808080u);
  EXPECT_EQ(b.bytes[54 + 63], '\0');  // padding
}

TEST_F(OsUtilsTest, ASaveThatWritesNoFileReportsFailure) {
  RegisterIcons(u"icons.dll", {{32, 32, 32, 0x445566}});
  WriteHostFile("kept.bmp", "the user's file");
  orvOSUtils utils;
  EXPECT_FALSE(utils.ExtractIconToBitmap(7, u"icons.dll", u"C:\\no such folder\\icon.bmp"));
  EXPECT_TRUE(Traced("CreateFile Failed 0x3"));
  EXPECT_FALSE(utils.ExtractIconToBitmap(8, u"icons.dll", u"C:\\kept.bmp"));  // no group 8
  EXPECT_FALSE(utils.ExtractIconToBitmap(7, u"missing.dll", u"C:\\kept.bmp"));
  EXPECT_FALSE(utils.ExtractIconToBitmap(u"C:\\missing.ico", u"C:\\kept.bmp"));
  EXPECT_EQ(ReadHostFile("kept.bmp"), "the user's file");
}

TEST_F(OsUtilsTest, AnIconFileOnDiskGivesItsLargeIcon) {
  const std::vector<BYTE> ico = zel::gdi::BuildIconFile({{16, 16, 32, 0x0000FF}, {32, 32, 32, 0xFF0000}});
  WriteHostFile("app.ico", std::string(ico.begin(), ico.end()));
  orvOSUtils utils;
  ASSERT_TRUE(utils.ExtractIconToBitmap(u"C:\\app.ico", u"C:\\app.bmp"));
  const BitmapFile b = ReadBitmap("app.bmp");
  EXPECT_EQ(b.info.biWidth, 32);
  EXPECT_EQ(b.Pixel(16, 16), 0xFF0000u);
  // Index 0 of a resource file takes the same path.
  ASSERT_TRUE(utils.ExtractIconToBitmap(0, u"C:\\app.ico", u"C:\\app0.bmp"));
  EXPECT_EQ(ReadHostFile("app0.bmp"), ReadHostFile("app.bmp"));
  // A cut icon file is refused.
  WriteHostFile("cut.ico", std::string(ico.begin(), ico.begin() + 60));
  EXPECT_FALSE(utils.ExtractIconToBitmap(u"C:\\cut.ico", u"C:\\cut.bmp"));
  EXPECT_FALSE(HostExists("cut.bmp"));
}

TEST_F(OsUtilsTest, ReadIconFromExeFileGivesEachImageWithItsOffsets) {
  RegisterIcons(u"icons.dll", {{16, 16, 32, 1}, {32, 32, 8, 2}});
  orvOSUtils utils;
  const auto record = utils.ReadIconFromEXEFile(7, u"icons.dll");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->count, 2u);
  const auto& a = record->images[0];
  EXPECT_EQ(a.width, 16u);
  EXPECT_EQ(a.height, 16u);
  EXPECT_EQ(a.colorBits, 32u);
  EXPECT_EQ(a.colorOffset, 40u);
  EXPECT_EQ(a.maskOffset, 40u + 16 * 64);
  const auto& b = record->images[1];
  EXPECT_EQ(b.colorBits, 8u);
  EXPECT_EQ(b.colorOffset, 40u + 2 * 4);  // a palette of the two colours it uses
  EXPECT_EQ(b.maskOffset, 48u + 32 * 32);
  EXPECT_EQ(utils.ReadIconFromEXEFile(0, u"icons.dll"), nullptr);
  EXPECT_EQ(utils.ReadIconFromEXEFile(9, u"icons.dll"), nullptr);
  EXPECT_EQ(utils.ReadIconFromEXEFile(7, u"missing.dll"), nullptr);
}

TEST(IconGroupReader, ShortGroupsAndImagesAreRefused) {
  const std::vector<BYTE> image = zel::gdi::BuildIconImage({16, 16, 32, 5});
  const std::vector<BYTE> group = zel::gdi::BuildIconGroup({{16, 16, 32, 5}}, 1);
  auto source = [&](const std::vector<BYTE>& bytes) {
    return [&bytes](WORD id) -> std::optional<std::span<const BYTE>> {
      if (id != 1) return std::nullopt;
      return std::span<const BYTE>(bytes);
    };
  };
  ASSERT_NE(orvapiM::ReadIconGroupImages(group, source(image)), nullptr);
  for (size_t cut = 0; cut < group.size(); ++cut)
    EXPECT_EQ(orvapiM::ReadIconGroupImages(std::span(group).first(cut), source(image)), nullptr) << cut;
  for (size_t cut : {size_t{0}, size_t{39}, size_t{40}, image.size() - 1}) {
    const std::vector<BYTE> shortImage(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(orvapiM::ReadIconGroupImages(group, source(shortImage)), nullptr) << cut;
  }
  std::vector<BYTE> lying = group;
  lying[4] = 2;  // two entries announced, one present
  EXPECT_EQ(orvapiM::ReadIconGroupImages(lying, source(image)), nullptr);
}

TEST_F(OsUtilsTest, IconsComeFromEachResourceFile) {
  orvOSUtils utils;
  zel::module::IconInfo info;
  ASSERT_TRUE(zel::module::DescribeIcon(reinterpret_cast<HICON>(utils.LoadIconFromDDORes(2001)), &info));
  EXPECT_EQ(info.id.Number(), 2001);
  EXPECT_NE(utils.LoadIconFromMainCPL(100), 0u);
  EXPECT_NE(utils.LoadIconFromFuncDiscFolder(101), 0u);
  EXPECT_NE(utils.LoadIconFrombtrez(20550), 0u);
  EXPECT_EQ(utils.LoadIconFromDDORes(9999), 0u);
  ASSERT_TRUE(zel::module::DescribeIcon(reinterpret_cast<HICON>(utils.GetServiceIcon(orvapiM::ZEL_SRVICE_UUID(0x1105))), &info));
  EXPECT_EQ(info.id.Number(), 20581);
  // Id 0 takes the file's first large icon, which keeps its pixels after the file is unloaded.
  const auto extracted = reinterpret_cast<HICON>(utils.LoadIconFromPath(u"C:\\Windows\\System32\\DDORes.dll", 0));
  ASSERT_TRUE(zel::module::DescribeIcon(extracted, &info));
  ASSERT_NE(info.pixels, nullptr);
  EXPECT_EQ(info.pixels->width, 32);
  DestroyIcon(extracted);
  EXPECT_NE(utils.LoadIconFromPath(u"DDORes.dll", 2100), 0u);
  EXPECT_EQ(utils.LoadIconFromPath(u"C:\\nowhere.dll", 0), 0u);
  EXPECT_TRUE(Traced("orvOSUtils::LoadIconFromPath ExtractIconExW is failed (C:\\nowhere.dll) GetLastError = 0x2"));
  EXPECT_EQ(utils.LoadIconFromPath(u"C:\\nowhere.dll", 5), 0u);
  EXPECT_TRUE(Traced("orvOSUtils::LoadIconFromPath LoadLibraryEx is failed (C:\\nowhere.dll) GetLastError = 0x7e"));
  utils.Dispose();
  EXPECT_EQ(utils.LoadIconFromDDORes(2001), 0u);
  utils.Dispose();  // a second dispose does nothing more
}

TEST_F(OsUtilsTest, TextsOfTheResourceFiles) {
  orvOSUtils utils;
  EXPECT_EQ(utils.GetResourceStringFrombthProps(2141), u"Add a Bluetooth Device");
  EXPECT_EQ(utils.GetResourceStringFrombthProps(2160), u"Turn Adapter Off");
  EXPECT_EQ(utils.GetResourceStringFrombthProps(1), u"");
  EXPECT_EQ(utils.GetStringFromNetCenter(1), u"Network and Sharing Center");
  EXPECT_EQ(utils.GetStringFromNetCenter(77), u"");
  zel::module::UnregisterModule(u"netcenter.dll");
  EXPECT_EQ(utils.GetStringFromNetCenter(1), u"");
}

TEST_F(OsUtilsTest, FormattedStringsTakeOnlyTheirStrings) {
  zel::module::RegisterModule(u"zelres.dll", {},
                              {.strings = {{1, u"Send %s to %s?"}, {2, u"%d%% of %s, %n %x %s %s"}, {3, u"%ls"}}});
  orvOSUtils utils;
  EXPECT_EQ(utils.FormatBtrezString(1, u"photo.jpg", u"Mira's phone"), u"Send photo.jpg to Mira's phone?");
  EXPECT_EQ(utils.FormatBtrezString(1, u"one"), u"Send one to %s?");
  EXPECT_EQ(utils.FormatBtrezString(2, u"a", u"b"), u"%d% of a, %n %x b %s");
  EXPECT_EQ(utils.FormatBtrezString(3, std::u16string(2000, u'x')).size(), 1023u);
  EXPECT_EQ(utils.GetStringFromBtrez(1), u"Send %s to %s?");
}

TEST_F(OsUtilsTest, InstallationPaths) {
  {
    orvOSUtils utils;
    EXPECT_EQ(utils.GetBtRezFullPath(), u"zelres.dll");
    EXPECT_EQ(utils.GetZelInstallDir(), u"");
  }
  config_test::SetValue(HKEY_LOCAL_MACHINE, u"Software\\Veltrix\\Install", u"INSTALLDIR", REG_SZ,
                        config_test::WideBytes(u"C:\\Program Files\\Veltrix\\", true));
  orvOSUtils utils;
  EXPECT_EQ(utils.GetZelInstallDir(), u"C:\\Program Files\\Veltrix\\");
  EXPECT_EQ(utils.GetBtRezFullPath(), u"C:\\Program Files\\Veltrix\\zelres.dll");
}

TEST_F(OsUtilsTest, TheConfigurationObjectCachesTheShellsDeviceIcons) {
  SaveDeviceRecord(kPhone, "Mira's phone");
  orvapiM::ZELConfig config(kPhone);
  EXPECT_EQ(config.GetDeviceIconFilename(), u"C:\\Windows\\System32\\DDORes.dll");
  EXPECT_EQ(config.GetDeviceIconIndex(), 2002);  // the default icon of a phone's class
  EXPECT_EQ(config.GetLocalDeviceIconFilename(), u"C:\\Windows\\System32\\DDORes.dll");
  EXPECT_EQ(config.GetLocalDeviceIconIndex(), 2100);
  zel::shell::ResetNamespaceCallCount();
  m_world->SetFault(zel::shell::kNoDevicesFolderFault, true);
  orvapiM::ZELConfig again(kPhone);
  EXPECT_EQ(again.GetDeviceIconFilename(), u"C:\\Windows\\System32\\DDORes.dll");  // from the device record
  EXPECT_EQ(zel::shell::NamespaceCallCount(), 0u);
}

TEST_F(OsUtilsTest, RadioSupportLibrary) {
  struct Case {
    const char* name;
    bool installed;
    const char* missingExport;  // or null
    bool radioOn;
    bool enabled, queried, switched;
  } cases[] = {
      {"not named", false, nullptr, true, true, false, false},
      {"radio on", true, nullptr, true, true, true, true},
      {"radio off", true, nullptr, false, false, true, true},
      {"no query export", true, "IsBluetoothRadioEnabled", false, true, false, true},
      {"no switch export", true, "BluetoothEnableRadio", true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zel::module::UnregisterModule(ZEL_RADIO_SUPPORT_LIBRARY);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, ZEL_RADIO_SUPPORT_KEY);
    if (c.installed) {
      ASSERT_EQ(zel::bluetooth::InstallRadioSupportLibrary(), ERROR_SUCCESS);
    }
    if (c.missingExport) zel::module::SetExportMissing(ZEL_RADIO_SUPPORT_LIBRARY, c.missingExport, true);
    m_world->SetRadioPower(c.radioOn);
    orvapiM::ZelRSupportDll radio;
    EXPECT_EQ(radio.IsDeviceEnabled(), c.enabled);
    int flag = 7;
    EXPECT_EQ(radio.IsDeviceEnabled(&flag), c.queried);
    EXPECT_FALSE(radio.IsDeviceEnabled(nullptr));
    EXPECT_EQ(radio.SetDeviceState(true), c.switched);
  }
}

}  // namespace
}  // namespace api_test
