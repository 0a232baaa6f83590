// The package's tray program as the libraries reach it: its top-level window, titled
// "ZelTrayMainWindow", shows a wait window with a resource string on message 1059 and closes
// it on 1051. The stand-in records every message of the package's range it receives.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/window/messages.h"

namespace zel::package {

inline constexpr WCHAR ZEL_TRAY_WINDOW_TITLE[] = u"ZelTrayMainWindow";
inline constexpr WCHAR ZEL_TRAY_WINDOW_CLASS[] = u"ZelTrayMainWindowClass";
// The second parameter is the id of the resource string the wait window shows.
inline constexpr UINT WM_ZELTRAY_SHOW_WAIT_DIALOG = 1059;
inline constexpr UINT WM_ZELTRAY_CLOSE_WAIT_DIALOG = 1051;
inline constexpr UINT ZELTRAY_DEFAULT_WAIT_TEXT = 15963;

struct TrayMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const TrayMessage&) const = default;
};

// The tray program's window, on the thread that constructs it (which pumps its messages).
class TrayWindow {
 public:
  TrayWindow();
  ~TrayWindow();
  TrayWindow(const TrayWindow&) = delete;
  TrayWindow& operator=(const TrayWindow&) = delete;

  HWND Window() const { return m_hwnd; }
  // Messages from WM_USER up, in arrival order (at most 1024 are kept).
  std::vector<TrayMessage> Messages() const;
  // The string id of the wait window while it is shown.
  std::optional<UINT> WaitDialogText() const;

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Receive(UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hwnd = nullptr;
  mutable std::mutex m_lock;
  std::vector<TrayMessage> m_messages;
  std::optional<UINT> m_waitText;
};

}  // namespace zel::package
