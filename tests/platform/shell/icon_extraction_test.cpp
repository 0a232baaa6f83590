// ExtractIconExW over the module table and over .ico files: counts, positions, ids, the image
// chosen per size, and files that are missing or do not decode.
#include "platform/shell/icon_extraction.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/file/file_handle.h"
#include "platform/file/file_types.h"
#include "platform/gdi/icon_image_builder.h"
#include "platform/kernel/handle_table.h"
#include "platform/module/icon.h"
#include "platform/module/module_registry.h"
#include "tests/platform/file/sandbox.h"

namespace {

using zel::gdi::IconImageSpec;

int Side(HICON icon) {
  zel::module::IconInfo info;
  if (!zel::module::DescribeIcon(icon, &info) || !info.pixels) return -1;
  return info.pixels->width;
}

DWORD Center(HICON icon) {
  zel::module::IconInfo info;
  zel::module::DescribeIcon(icon, &info);
  const auto& p = *info.pixels;
  return p.argb[static_cast<size_t>(p.height / 2 * p.width + p.width / 2)] & 0x00FFFFFF;
}

class IconExtractionTest : public zel::file::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    zel::module::Resources resources;
    WORD image = 1;
    for (UINT group : {30u, 10u, 20u}) {
      const std::vector<IconImageSpec> images = {{16, 16, 32, group}, {48, 48, 32, group + 1}, {32, 32, 8, group + 2},
                                                 {32, 32, 32, group + 3}};
      resources.icons[group] = zel::gdi::BuildIconGroup(images, image);
      for (const auto& spec : images) resources.data.push_back({zel::module::kIconType, image++, zel::gdi::BuildIconImage(spec)});
    }
    zel::module::RegisterModule(u"pictures.dll", {}, resources);
  }
  void TearDown() override {
    zel::module::UnregisterModule(u"pictures.dll");
    SandboxTest::TearDown();
  }
};

TEST_F(IconExtractionTest, GroupsByPositionOrIdWithTheImageClosestToEachSize) {
  EXPECT_EQ(ExtractIconExW(u"pictures.dll", -1, nullptr, nullptr, 0), 3u);
  HICON large[2] = {};
  HICON small[2] = {};
  ASSERT_EQ(ExtractIconExW(u"C:\\Any\\Folder\\pictures.dll", 1, large, small, 2), 2u);
  EXPECT_EQ(Side(large[0]), 32);
  EXPECT_EQ(Center(large[0]), 20u + 3);  // position 1: group 20; of the 32s, the most bits
  EXPECT_EQ(Side(small[0]), 16);
  EXPECT_EQ(Center(large[1]), 30u + 3);
  for (HICON icon : {large[0], large[1], small[0], small[1]}) EXPECT_TRUE(DestroyIcon(icon));
  HICON one = nullptr;
  ASSERT_EQ(ExtractIconExW(u"pictures.dll", -10, &one, nullptr, 1), 1u);
  EXPECT_EQ(Center(one), 10u + 3);
  // The icon keeps its pixels once the module is gone.
  zel::module::UnregisterModule(u"pictures.dll");
  EXPECT_EQ(Side(one), 32);
  DestroyIcon(one);
}

TEST_F(IconExtractionTest, MissingFilesGroupsAndPositionsExtractNothing) {
  HICON icon = reinterpret_cast<HICON>(0x1);
  EXPECT_EQ(ExtractIconExW(u"pictures.dll", 3, &icon, nullptr, 1), 0u);
  EXPECT_EQ(icon, nullptr);
  EXPECT_EQ(ExtractIconExW(u"pictures.dll", -11, &icon, nullptr, 1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(ExtractIconExW(u"C:\\nothing.ico", 0, &icon, nullptr, 1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ExtractIconExW(nullptr, 0, &icon, nullptr, 1), 0u);
}

TEST_F(IconExtractionTest, IconFilesAreReadWithEveryOffsetChecked) {
  const std::vector<BYTE> ico = zel::gdi::BuildIconFile({{16, 16, 32, 0x0000AA}, {32, 32, 24, 0x00BB00}});
  WriteHostFile("a.ico", std::string(ico.begin(), ico.end()));
  HICON large = nullptr;
  HICON small = nullptr;
  ASSERT_EQ(ExtractIconExW(u"C:\\a.ico", 0, &large, &small, 1), 1u);
  EXPECT_EQ(Center(large), 0x00BB00u);
  EXPECT_EQ(Center(small), 0x0000AAu);
  DestroyIcon(large);
  DestroyIcon(small);
  EXPECT_EQ(ExtractIconExW(u"C:\\a.ico", -1, nullptr, nullptr, 0), 1u);
  std::vector<BYTE> lying = ico;
  lying[6 + 15] = 0x7F;  // the first image's offset past the end
  WriteHostFile("b.ico", std::string(lying.begin(), lying.end()));
  EXPECT_EQ(ExtractIconExW(u"C:\\b.ico", 0, &large, nullptr, 1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  WriteHostFile("c.ico", "not an icon");
  EXPECT_EQ(ExtractIconExW(u"C:\\c.ico", 0, &large, nullptr, 1), 0u);
}

}  // namespace
