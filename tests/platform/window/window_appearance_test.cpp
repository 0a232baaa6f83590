// Stock cursors and the class appearance values a window class records.
#include "platform/window/window_appearance.h"

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/base/win_error.h"

namespace {

// Checks that stock cursor handles can be compared by value and that registering a class records
// the appearance values it is given. The values are read back through LoadCursorW and
// GetClassInfoExW, and no window is created. The last test registers a class name and removes it
// again at its end.
TEST(WindowAppearance, StockCursorsAreStableAndDistinct) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(LoadCursorW(nullptr, IDC_WAIT), arrow);
}

TEST(WindowAppearance, ModuleCursorsAndUnknownIdsAreNotFound) {
  EXPECT_EQ(LoadCursorW(reinterpret_cast<HINSTANCE>(0x10000), IDC_ARROW), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(5))), nullptr);
}

TEST(WindowAppearance, TheRegisteredClassKeepsItsCursorAndBackground) {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = SystemColorBrush(COLOR_WINDOW);
  wc.lpszClassName = u"AppearanceTestClass";
  ASSERT_NE(RegisterClassW(&wc), 0);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExW(nullptr, u"AppearanceTestClass", &info));
  EXPECT_EQ(info.style, CS_HREDRAW | CS_VREDRAW);
  EXPECT_EQ(info.hCursor, wc.hCursor);
  // A system colour brush is carried as the colour index plus one, which keeps index 0 apart from
  // a null brush: COLOR_WINDOW is 5, so the class reads back 6.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hbrBackground), COLOR_WINDOW + 1);
  UnregisterClassW(u"AppearanceTestClass", nullptr);
}

}  // namespace
