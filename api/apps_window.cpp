// The hidden window's class and life.
#include "api/apps_window.h"

#include "platform/module/module.h"
#include "platform/window/window.h"
#include "platform/window/window_appearance.h"

namespace orvapiM {
namespace {
constexpr WCHAR kAppsWindowClass[] = u"ZelAppsWnd";
}  // namespace

CZelAppsWindow::CZelAppsWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = SystemColorBrush(COLOR_WINDOW);
  wc.lpszClassName = kAppsWindowClass;
  RegisterClassW(&wc);  // already registered by an earlier window: the same class
  // Created without WS_VISIBLE, so the window stays hidden.
  m_hWnd =
      CreateWindowExW(WS_EX_CLIENTEDGE, kAppsWindowClass, ZEL_APPS_WINDOW_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, nullptr);
}

CZelAppsWindow::~CZelAppsWindow() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

}  // namespace orvapiM
