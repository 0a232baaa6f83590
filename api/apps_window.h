// CZelAppsWindow: the apps layer's own hidden window "ZelApps" on the caller's thread. It
// handles no message of its own; it is never shown.
#pragma once

#include "platform/base/win_types.h"

namespace orvapiM {

inline constexpr WCHAR ZEL_APPS_WINDOW_TITLE[] = u"ZelApps";

class CZelAppsWindow {
 public:
  // Registers the class (arrow cursor, window-colour background) and creates the window:
  // client edge, overlapped, default position and size, no parent.
  CZelAppsWindow();
  // Destroys the window.
  ~CZelAppsWindow();
  CZelAppsWindow(const CZelAppsWindow&) = delete;
  CZelAppsWindow& operator=(const CZelAppsWindow&) = delete;

  HWND m_hWnd = nullptr;
};

}  // namespace orvapiM
