// Icon handles loaded from icon groups and the system icons.
#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"
#include "platform/module/icon.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"

namespace zel::module {
namespace {

// Exercises icon handles made by LoadIconW and LoadImageW and reads them back through
// DescribeIcon. The fixture empties the module table, registers a module with icon groups 101 and
// 102 and loads it for each test. The tests separate shared icons, which repeat the same handle
// for the same size, from owned ones, which are new on each load and end with DestroyIcon.
class IconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModuleTable();
    // Registered with capitals but loaded in lower case; the icon's module name is later expected
    // in the registered spelling.
    RegisterModule(u"ZelRes.dll", {}, {.icons = {{101, {}}, {102, {}}}});
    m_module = LoadLibraryW(u"zelres.dll");
    ASSERT_NE(m_module, nullptr);
  }
  void TearDown() override { ResetModuleTable(); }
  HMODULE m_module = nullptr;
};

TEST_F(IconTest, LoadIconRecordsModuleAndIdAndIsShared) {
  HICON icon = LoadIconW(m_module, MAKEINTRESOURCEW(101));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(m_module, MAKEINTRESOURCEW(101)), icon);
  EXPECT_NE(LoadIconW(m_module, MAKEINTRESOURCEW(102)), icon);
  IconInfo info;
  ASSERT_TRUE(DescribeIcon(icon, &info));
  EXPECT_EQ(info.moduleFileName, u"ZelRes.dll");
  EXPECT_EQ(info.id, ResourceId(WORD{101}));
  EXPECT_EQ(info.cx, kSystemIconSize);
  EXPECT_EQ(info.cy, kSystemIconSize);
  EXPECT_TRUE(info.shared);
  // Destroying a shared icon reports success but has no effect.
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(DescribeIcon(icon, &info));  // shared icons stay
}

TEST_F(IconTest, LoadImageMakesAnOwnedIconOfTheAskedSize) {
  // Without LR_SHARED each call makes a separate icon, so a and b differ and each needs its own
  // DestroyIcon.
  HANDLE a = LoadImageW(m_module, MAKEINTRESOURCEW(102), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
  HANDLE b = LoadImageW(m_module, MAKEINTRESOURCEW(102), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  IconInfo info;
  ASSERT_TRUE(DescribeIcon(reinterpret_cast<HICON>(a), &info));
  EXPECT_EQ(info.cx, 16);
  EXPECT_EQ(info.cy, 16);
  EXPECT_FALSE(info.shared);
  EXPECT_TRUE(DestroyIcon(reinterpret_cast<HICON>(a)));
  EXPECT_FALSE(DescribeIcon(reinterpret_cast<HICON>(a), &info));
  // A second destroy fails because the first one already ended the handle.
  EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(a)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ICON_HANDLE);
  EXPECT_TRUE(DestroyIcon(reinterpret_cast<HICON>(b)));
}

TEST_F(IconTest, SharedLoadImageReturnsTheSameHandlePerSize) {
  HANDLE small = LoadImageW(m_module, MAKEINTRESOURCEW(101), IMAGE_ICON, 16, 16, LR_SHARED);
  EXPECT_EQ(LoadImageW(m_module, MAKEINTRESOURCEW(101), IMAGE_ICON, 16, 16, LR_SHARED), small);
  // Size is part of what identifies a shared icon, so 16 and 48 give different handles for the
  // same id.
  EXPECT_NE(LoadImageW(m_module, MAKEINTRESOURCEW(101), IMAGE_ICON, 48, 48, LR_SHARED), small);
  // Zero sizes with LR_DEFAULTSIZE resolve to the size LoadIconW uses, so both calls reach the
  // same shared icon.
  EXPECT_EQ(LoadImageW(m_module, MAKEINTRESOURCEW(101), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE),
            reinterpret_cast<HANDLE>(LoadIconW(m_module, MAKEINTRESOURCEW(101))));
}

TEST_F(IconTest, SystemIconsLoadFromTheNullModule) {
  HICON icon = LoadIconW(nullptr, IDI_WARNING);
  ASSERT_NE(icon, nullptr);
  IconInfo info;
  ASSERT_TRUE(DescribeIcon(icon, &info));
  EXPECT_TRUE(info.moduleFileName.empty());
  // 32515 is the resource number behind IDI_WARNING; a system icon keeps its id but has no module
  // name.
  EXPECT_EQ(info.id, ResourceId(WORD{32515}));
}

TEST_F(IconTest, FailuresNameTheirCause) {
  // A missing icon id and an instance that is not a loaded module give different errors. Bitmaps
  // and loading from a file are refused as unsupported, and a null name is an invalid parameter.
  struct Case {
    HINSTANCE instance;
    LPCWSTR name;
    UINT type;
    UINT flags;
    DWORD error;
  } cases[] = {{m_module, MAKEINTRESOURCEW(103), IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
               {nullptr, MAKEINTRESOURCEW(101), IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
               {reinterpret_cast<HINSTANCE>(uintptr_t{0x7770000}), MAKEINTRESOURCEW(101), IMAGE_ICON, 0,
                ERROR_RESOURCE_DATA_NOT_FOUND},
               {m_module, MAKEINTRESOURCEW(101), IMAGE_BITMAP, 0, ERROR_NOT_SUPPORTED},
               {m_module, u"file.ico", IMAGE_ICON, LR_LOADFROMFILE, ERROR_NOT_SUPPORTED},
               {m_module, nullptr, IMAGE_ICON, 0, ERROR_INVALID_PARAMETER}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadImageW(c.instance, c.name, c.type, 0, 0, c.flags), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
}  // namespace zel::module
