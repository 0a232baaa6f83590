// What a window class says about its look: class styles, the system colour of its background,
// extended styles and the stock cursors. Nothing is drawn here, so these are recorded on the
// class and the window as given.
#pragma once

#include "platform/base/win_types.h"
#include "platform/window/window.h"

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

// A class background may be a system colour index plus one, cast to a brush.
inline constexpr int COLOR_WINDOW = 5;
inline HBRUSH SystemColorBrush(int colorIndex) {
  return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colorIndex + 1));
}

inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

inline LPCWSTR const IDC_ARROW = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32512));
inline LPCWSTR const IDC_WAIT = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32514));

// The stock cursors (a NULL instance): the same handle for the same id on every call. NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND for a module's own cursor, which no module here carries.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
